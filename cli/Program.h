#pragma once
#include <span>
#include <string>

// The whole tool after its start-up: parses `args` (the arguments after the
// program's name), runs the command, reports a failure in one line on standard
// error, and returns the exit status: 0, 1 for a failure, 2 for a usage error.
int RunProgram(std::span<const std::string> args);
