#include "cli/CommandLine.h"
#include "engine/EngineOptions.h"
#include "engine/Limits.h"
#include "rules/StrToInt.h"
#include <vector>

namespace {

// Every line under 80 columns: --help is read in a terminal of any width.
constexpr std::string_view Help =
    "Usage:\n"
    "  zandrel-cli keygen [-f] KEYFILE\n"
    "  zandrel-cli encrypt -k KEYFILE [-fq] [-s N] [--threads N] [INPUT [OUTPUT]]\n"
    "  zandrel-cli decrypt -k KEYFILE [-fq] [--threads N] [INPUT [OUTPUT]]\n"
    "  zandrel-cli -h | --help | -V | --version\n"
    "\n"
    "Turns any file into a text of decimal numbers and back, with a key file of\n"
    "random bytes. INPUT left out, or -, is standard input; OUTPUT left out, or -,\n"
    "is standard output.\n"
    "\n"
    "Commands:\n"
    "  keygen    write a new key file, readable by its owner only\n"
    "  encrypt   write the cipher text of INPUT to OUTPUT\n"
    "  decrypt   write the bytes of the cipher text INPUT to OUTPUT\n"
    "\n"
    "Options:\n"
    "  -k, --key KEYFILE  the key file to encrypt or decrypt with\n"
    "  -s, --start N      the start number, at most 231001: decimal with an\n"
    "                     optional sign, or hexadecimal after $, x or 0x; when\n"
    "                     left out, drawn from a generator seeded with the clock\n"
    "      --threads N    worker threads, 1 to 256; when left out, as many as the\n"
    "                     machine has cores\n"
    "  -f, --force        replace an existing KEYFILE or OUTPUT; read bytes or\n"
    "                     cipher text from a terminal, or write decrypted bytes\n"
    "                     to one\n"
    "  -q, --quiet        show no progress line on a terminal\n"
    "  -h, --help         show this help\n"
    "  -V, --version      show the version\n"
    "\n"
    "Exit status: 0 on success; 1 when the operation fails, with one line on\n"
    "standard error, and a named OUTPUT is left as it was; 2 for a usage error.\n"
    "\n"
    "The cipher text shows the input's length and carries no integrity check: a\n"
    "wrong key or a cut cipher text decrypts to other bytes with status 0.\n"
    "The full reference: man zandrel-cli\n";

enum class Setting { Key, Start, Threads, Force, Quiet };

struct OptionRule {
    std::string_view longName;
    char shortName; // 0 for none
    Setting setting;
    bool takesValue;
    bool keygen, encrypt, decrypt;
};

constexpr OptionRule OptionRules[] = {
    {"key", 'k', Setting::Key, true, false, true, true},
    {"start", 's', Setting::Start, true, false, true, false},
    {"threads", 0, Setting::Threads, true, false, true, true},
    {"force", 'f', Setting::Force, false, true, true, true},
    {"quiet", 'q', Setting::Quiet, false, false, true, true},
};

bool AllowedFor(const OptionRule& rule, Command command) {
    switch (command) {
    case Command::Keygen:
        return rule.keygen;
    case Command::Encrypt:
        return rule.encrypt;
    case Command::Decrypt:
        return rule.decrypt;
    default:
        return false;
    }
}

const OptionRule* FindLong(std::string_view name, Command command) {
    for (const OptionRule& rule : OptionRules)
        if (rule.longName == name && AllowedFor(rule, command))
            return &rule;
    return nullptr;
}

const OptionRule* FindShort(char name, Command command) {
    for (const OptionRule& rule : OptionRules)
        if (rule.shortName == name && AllowedFor(rule, command))
            return &rule;
    return nullptr;
}

std::string CommandName(Command command) {
    switch (command) {
    case Command::Keygen:
        return "keygen";
    case Command::Encrypt:
        return "encrypt";
    case Command::Decrypt:
        return "decrypt";
    default:
        return "";
    }
}

std::variant<std::int32_t, UsageError> ParseStartNumber(const std::string& text) {
    std::optional<std::int32_t> value = TryStrToInt(text);
    if (!value)
        return UsageError{"--start: " + InvalidIntegerMessage(text)};
    if (*value > StartNumberLimit) {
        return UsageError{"--start: " + std::to_string(*value) +
                          " is above the largest start number, " +
                          std::to_string(StartNumberLimit)};
    }
    return *value;
}

std::variant<unsigned, UsageError> ParseThreads(const std::string& text) {
    std::optional<std::int32_t> value = TryStrToInt(text);
    if (!value)
        return UsageError{"--threads: " + InvalidIntegerMessage(text)};
    if (*value < 1 || static_cast<unsigned>(*value) > MostThreads)
        return UsageError{"--threads: " + std::to_string(*value) + " is not between 1 and " +
                          std::to_string(MostThreads)};
    return static_cast<unsigned>(*value);
}

// Takes one option's value into `options`.
std::optional<UsageError> Apply(const OptionRule& rule, const std::string& value, Options& options,
                                bool& haveKey) {
    switch (rule.setting) {
    case Setting::Key:
        if (haveKey)
            return UsageError{"--key given twice"};
        haveKey = true;
        options.keyFile = value;
        break;
    case Setting::Start: {
        if (options.startNumber)
            return UsageError{"--start given twice"};
        auto parsed = ParseStartNumber(value);
        if (auto* error = std::get_if<UsageError>(&parsed))
            return *error;
        options.startNumber = std::get<std::int32_t>(parsed);
        break;
    }
    case Setting::Threads: {
        if (options.threads != 0)
            return UsageError{"--threads given twice"};
        auto parsed = ParseThreads(value);
        if (auto* error = std::get_if<UsageError>(&parsed))
            return *error;
        options.threads = std::get<unsigned>(parsed);
        break;
    }
    case Setting::Force:
        options.force = true;
        break;
    case Setting::Quiet:
        options.quiet = true;
        break;
    }
    return std::nullopt;
}

// Reads the options and operands after the command. `args[i]` is an option; short
// ones may be bundled (-fq, -kKEY, -qk KEY) and long ones take "=VALUE" or the next
// argument.
std::optional<UsageError> ParseOption(std::span<const std::string> args, std::size_t& i,
                                      Options& options, bool& haveKey) {
    const std::string& arg = args[i];
    const std::string command = CommandName(options.command);
    auto valueAfter = [&]() -> std::optional<std::string> {
        if (i + 1 < args.size())
            return args[++i];
        return std::nullopt;
    };
    if (arg.starts_with("--")) {
        const std::string body = arg.substr(2);
        const std::size_t equals = body.find('=');
        const std::string name = body.substr(0, equals);
        const OptionRule* rule = FindLong(name, options.command);
        if (rule == nullptr)
            return UsageError{"unknown option '--" + name + "' for " + command};
        std::string value;
        if (equals != std::string::npos) {
            if (!rule->takesValue)
                return UsageError{"option '--" + name + "' takes no value"};
            value = body.substr(equals + 1);
        } else if (rule->takesValue) {
            std::optional<std::string> next = valueAfter();
            if (!next)
                return UsageError{"option '" + arg + "' needs a value"};
            value = *next;
        }
        return Apply(*rule, value, options, haveKey);
    }
    for (std::size_t at = 1; at < arg.size(); ++at) {
        const OptionRule* rule = FindShort(arg[at], options.command);
        const std::string shown = std::string("-") + arg[at];
        if (rule == nullptr)
            return UsageError{"unknown option '" + shown + "' for " + command};
        if (!rule->takesValue) {
            if (std::optional<UsageError> error = Apply(*rule, "", options, haveKey))
                return error;
            continue;
        }
        std::string value = arg.substr(at + 1);
        if (value.empty()) {
            std::optional<std::string> next = valueAfter();
            if (!next)
                return UsageError{"option '" + shown + "' needs a value"};
            value = *next;
        }
        return Apply(*rule, value, options, haveKey);
    }
    return std::nullopt;
}

} // namespace

std::string UsageErrorText(const UsageError& error) {
    return "zandrel-cli: " + error.message + "\nTry 'zandrel-cli --help' for more information.\n";
}

std::string_view HelpText() {
    return Help;
}

std::variant<Options, UsageError> ParseCommandLine(std::span<const std::string> args) {
    Options options;
    if (args.empty())
        return UsageError{"no command given"};
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            options.command = Command::Help;
            return options;
        }
    }

    const std::string& first = args.front();
    if (first == "--version" || first == "-V") {
        if (args.size() > 1)
            return UsageError{first + " takes no arguments"};
        options.command = Command::Version;
        return options;
    }
    if (first == "keygen")
        options.command = Command::Keygen;
    else if (first == "encrypt")
        options.command = Command::Encrypt;
    else if (first == "decrypt")
        options.command = Command::Decrypt;
    else if (first.starts_with("-"))
        return UsageError{"a command must come first, not the option '" + first + "'"};
    else
        return UsageError{"unknown command '" + first + "'"};

    std::vector<std::string> operands;
    bool haveKey = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (std::optional<UsageError> error = ParseOption(args, i, options, haveKey)) {
            return *error;
        }
    }

    if (options.command == Command::Keygen) {
        if (operands.empty())
            return UsageError{"keygen needs a KEYFILE"};
        if (operands.size() > 1)
            return UsageError{"keygen takes one KEYFILE, not also '" + operands[1] + "'"};
        options.keyFile = operands[0];
    } else {
        if (!haveKey)
            return UsageError{first + " needs --key KEYFILE"};
        if (operands.size() > 2)
            return UsageError{first + " takes INPUT and OUTPUT, not also '" + operands[2] + "'"};
        if (!operands.empty())
            options.input = operands[0];
        if (operands.size() > 1)
            options.output = operands[1];
    }
    if (options.keyFile.empty())
        return UsageError{"the key file name is empty"};
    if (options.keyFile == "-")
        return UsageError{"the key file must be a named file, not -"};
    if (options.input.empty())
        return UsageError{"the INPUT name is empty"};
    if (options.output.empty())
        return UsageError{"the OUTPUT name is empty"};
    return options;
}
