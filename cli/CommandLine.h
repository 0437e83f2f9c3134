#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

enum class Command { Help, Version, Keygen, Encrypt, Decrypt };

// What the command line asks for. `keyFile` is keygen's KEYFILE or the --key of
// encrypt and decrypt; `input` and `output` may be "-" for the standard streams.
struct Options {
    Command command = Command::Help;
    std::string keyFile;
    std::optional<std::int32_t> startNumber;
    // Worker threads of the engine: 0 for the hardware count, 1 for the sequential one.
    unsigned threads = 0;
    bool force = false;
    bool quiet = false;
    std::string input;
    std::string output;
};

struct UsageError {
    std::string message;
};

// `args` are the arguments after the program name.
std::variant<Options, UsageError> ParseCommandLine(std::span<const std::string> args);

// The synopsis printed after a usage error and at the top of --help.
std::string_view UsageText();
// --help: the synopsis, the options, the streams and the exit statuses.
std::string_view HelpText();
