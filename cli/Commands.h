#pragma once
#include "CommandLine.h"

// The three operations. Each raises CliError when it fails, after removing what
// it had begun to write.
void RunKeygen(const Options& options);
void RunEncrypt(const Options& options);
void RunDecrypt(const Options& options);
