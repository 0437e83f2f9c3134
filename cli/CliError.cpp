#include "CliError.h"
#include <cstring>

CliError SystemError(const std::string& file, int errorNumber) {
    return CliError(file, std::strerror(errorNumber));
}

std::string InputName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

std::string OutputName(const std::string& path) {
    return path == "-" ? "standard output" : path;
}
