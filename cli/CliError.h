#pragma once
#include <stdexcept>
#include <string>

// A failed operation, told in one line that names the file (quoted where it holds
// control characters) and the reason: main prints "zandrel-cli: " and what() and
// exits with status 1.
class CliError : public std::runtime_error {
public:
    CliError(const std::string& file, const std::string& reason);
};

// How a path appears in messages: "-" is named after the stream it stands for.
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);

// The one line for the exception being handled (call inside a catch): system and
// engine failures are told from their fields, in the tool's own words.
std::string FailureLine();
