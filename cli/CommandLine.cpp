#include "cli/CommandLine.h"
#include "engine/Limits.h"
#include "rules/StrToInt.h"
#include <vector>

namespace {

constexpr std::string_view UsageSynopsis =
    "Usage:\n"
    "  zandrel-cli keygen [--force] KEYFILE\n"
    "  zandrel-cli encrypt -k|--key KEYFILE [-s|--start N] [--threads N] [--force] [--quiet]\n"
    "                      INPUT OUTPUT\n"
    "  zandrel-cli decrypt -k|--key KEYFILE [--threads N] [--force] [--quiet]\n"
    "                      INPUT OUTPUT\n"
    "  zandrel-cli --help | --version\n";

constexpr std::string_view HelpDetails =
    "\n"
    "Turns any file into a text of decimal numbers and back, with a key file of\n"
    "random bytes.\n"
    "\n"
    "Commands:\n"
    "  keygen    write a new key file (readable by its owner only)\n"
    "  encrypt   write the cipher text of INPUT to OUTPUT\n"
    "  decrypt   write the bytes of the cipher text INPUT to OUTPUT\n"
    "\n"
    "Options:\n"
    "  -k, --key KEYFILE  the key file to encrypt or decrypt with\n"
    "  -s, --start N      start number, up to 231001 (decimal with an optional sign,\n"
    "                     or hexadecimal after $, x or 0x); drawn at random when left out\n"
    "      --threads N    threads to work on, 1 to 1024, where 1 does all the work on\n"
    "                     one thread; as many as the machine has cores when left out\n"
    "      --force        replace an existing KEYFILE or OUTPUT\n"
    "      --quiet        show no progress on a terminal\n"
    "  -h, --help         show this help\n"
    "      --version      show the version\n"
    "\n"
    "INPUT and OUTPUT may be - for standard input and standard output. A named\n"
    "INPUT is a file or a named pipe, not a device. A named OUTPUT is written as a\n"
    "new file beside it, unnamed or under a temporary name, and takes its place only\n"
    "when the whole operation has succeeded; it may not be the input or the key file.\n"
    "Ctrl-C (or SIGTERM) stops the operation and removes the unfinished OUTPUT; an\n"
    "earlier file of that name stays untouched.\n"
    "\n"
    "Exit status: 0 on success; 1 when the operation fails, with one line on standard\n"
    "error, and a named OUTPUT is left as it was; 2 for a usage error.\n";

struct OptionRule {
    std::string_view longName;
    char shortName;
    bool takesValue;
    bool keygen, encrypt, decrypt;
};

constexpr OptionRule OptionRules[] = {
    {"key", 'k', true, false, true, true},   {"start", 's', true, false, true, false},
    {"threads", 0, true, false, true, true}, {"force", 0, false, true, true, true},
    {"quiet", 0, false, false, true, true},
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

const OptionRule* FindOption(std::string_view arg, Command command, std::string_view& inlineValue,
                             bool& hasInlineValue) {
    hasInlineValue = false;
    for (const OptionRule& rule : OptionRules) {
        if (!AllowedFor(rule, command))
            continue;
        if (arg.starts_with("--")) {
            std::string_view name = arg.substr(2);
            std::size_t equals = name.find('=');
            if (equals != std::string_view::npos && rule.takesValue) {
                if (name.substr(0, equals) == rule.longName) {
                    inlineValue = name.substr(equals + 1);
                    hasInlineValue = true;
                    return &rule;
                }
            } else if (name == rule.longName) {
                return &rule;
            }
        } else if (rule.shortName != 0 && arg.size() >= 2 && arg[1] == rule.shortName) {
            if (arg.size() == 2)
                return &rule;
            if (rule.takesValue) { // -kFILE
                inlineValue = arg.substr(2);
                hasInlineValue = true;
                return &rule;
            }
        }
    }
    return nullptr;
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

// Enough for any machine; more would only queue up.
constexpr std::int32_t MaxThreads = 1024;

std::variant<unsigned, UsageError> ParseThreads(const std::string& text) {
    std::optional<std::int32_t> value = TryStrToInt(text);
    if (!value)
        return UsageError{"--threads: " + InvalidIntegerMessage(text)};
    if (*value < 1 || *value > MaxThreads)
        return UsageError{"--threads: " + std::to_string(*value) + " is not between 1 and " +
                          std::to_string(MaxThreads)};
    return static_cast<unsigned>(*value);
}

} // namespace

std::string_view UsageText() {
    return UsageSynopsis;
}

std::string_view HelpText() {
    static const std::string text = std::string(UsageSynopsis) + std::string(HelpDetails);
    return text;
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
    if (first == "--version") {
        if (args.size() > 1)
            return UsageError{"--version takes no arguments"};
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

    std::vector<std::string> positional;
    bool haveKey = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view inlineValue;
        bool hasInlineValue = false;
        const OptionRule* rule = FindOption(arg, options.command, inlineValue, hasInlineValue);
        if (rule == nullptr)
            return UsageError{"unknown option '" + arg + "' for " + first};
        std::string value;
        if (rule->takesValue) {
            if (hasInlineValue)
                value = std::string(inlineValue);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return UsageError{"option '" + arg + "' needs a value"};
        }
        if (rule->longName == "key") {
            if (haveKey)
                return UsageError{"--key given twice"};
            haveKey = true;
            options.keyFile = value;
        } else if (rule->longName == "start") {
            if (options.startNumber)
                return UsageError{"--start given twice"};
            auto parsed = ParseStartNumber(value);
            if (auto* error = std::get_if<UsageError>(&parsed))
                return *error;
            options.startNumber = std::get<std::int32_t>(parsed);
        } else if (rule->longName == "threads") {
            if (options.threads != 0)
                return UsageError{"--threads given twice"};
            auto parsed = ParseThreads(value);
            if (auto* error = std::get_if<UsageError>(&parsed))
                return *error;
            options.threads = std::get<unsigned>(parsed);
        } else if (rule->longName == "force") {
            options.force = true;
        } else if (rule->longName == "quiet") {
            options.quiet = true;
        }
    }

    if (options.command == Command::Keygen) {
        if (positional.size() != 1) {
            return UsageError{positional.empty() ? "keygen needs a KEYFILE"
                                                 : "keygen takes one KEYFILE"};
        }
        options.keyFile = positional[0];
    } else {
        if (!haveKey)
            return UsageError{first + " needs --key KEYFILE"};
        if (positional.size() != 2) {
            return UsageError{first + " needs INPUT and OUTPUT" +
                              (positional.size() > 2 ? ", and nothing more" : "")};
        }
        options.input = positional[0];
        options.output = positional[1];
    }
    if (options.keyFile.empty())
        return UsageError{"the key file name is empty"};
    if (options.keyFile == "-")
        return UsageError{"the key file must be a named file, not -"};
    if (options.input.empty() && options.command != Command::Keygen)
        return UsageError{"the INPUT name is empty"};
    if (options.output.empty() && options.command != Command::Keygen)
        return UsageError{"the OUTPUT name is empty"};
    return options;
}
