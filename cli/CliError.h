#pragma once
#include <stdexcept>
#include <string>

// A failed operation, told in one line that names the file and the reason:
// main prints "zandrel-cli: " and what() and exits with status 1.
class CliError : public std::runtime_error {
public:
    CliError(const std::string& file, const std::string& reason)
        : std::runtime_error(file + ": " + reason) {}

    // For a message that names its file already.
    struct Whole {};
    CliError(Whole, const std::string& message) : std::runtime_error(message) {}
};

// The error of the last failed system call (errno) on `file`.
CliError SystemError(const std::string& file, int errorNumber);

// How a path appears in messages: "-" is named after the stream it stands for.
std::string InputName(const std::string& path);
std::string OutputName(const std::string& path);
