#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

enum class Command { Help, Version, Keygen, Encrypt, Decrypt };

// What the command line asks for. `keyFile` is keygen's KEYFILE or the --key of
// encrypt and decrypt; `input` and `output` are "-" for the standard streams, which
// is what they are when left out.
struct Options {
    Command command = Command::Help;
    std::string keyFile;
    std::optional<std::int32_t> startNumber;
    // Worker threads of the engine: 0 for one per core the process may run on.
    unsigned threads = 0;
    bool force = false;
    bool quiet = false;
    std::string input = "-";
    std::string output = "-";
};

struct UsageError {
    std::string message;
};

// The options, each written here once: the parser reads this table, --help is made
// from it, and a test holds the manual page and the shell completion to it.
enum class Setting { Key, Start, Threads, Force, Quiet, Help, Version };

struct OptionSpec {
    std::string_view longName;
    char shortName;         // 0 for none
    std::string_view value; // the name of its value in --help, empty when it takes none
    Setting setting;
    bool keygen, encrypt, decrypt; // the commands that take it
    bool required;                 // by every command that takes it
    bool alone;                    // also in place of a command (--help, --version)
    std::string help;              // what it does, for --help
};

std::span<const OptionSpec> OptionTable();
bool TakesOption(Command command, const OptionSpec& option);

// `args` are the arguments after the program name.
std::variant<Options, UsageError> ParseCommandLine(std::span<const std::string> args);

// What a usage error prints on standard error: the one thing that is wrong, and
// where to read more.
std::string UsageErrorText(const UsageError& error);
// --help: the synopsis and the options, each line within 80 columns.
std::string HelpText();
