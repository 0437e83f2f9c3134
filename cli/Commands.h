#pragma once
#include "cli/CommandLine.h"

// The three operations. Each raises CliError, SystemError or EngineError when it
// fails, after removing what it had begun to write to a named output.
void RunKeygen(const Options& options);
void RunEncrypt(const Options& options);
void RunDecrypt(const Options& options);
