/*
 * Turns the program's arguments into an Options or one UsageError, and builds the help text, with
 * one option table behind both. ParseCommandLine looks for a help request, settles the command,
 * then walks the other arguments: ParseOption finds each option's row for that command and Apply
 * stores its value. Operands are only collected during the walk and get their meaning after it,
 * because options may stand before, between or after them. The first mistake found ends the parse.
 */
#include "cli/CommandLine.h"
#include "engine/EngineOptions.h"
#include "engine/Limits.h"
#include "rules/QuotedName.h"
#include "rules/StrToInt.h"
#include <vector>

namespace {

// Every line under 80 columns: --help is read in a terminal of any width.
constexpr std::size_t HelpWidth = 79;
constexpr std::size_t HelpIndent = 21; // where an option's text starts

// This text and HelpClosing go into the help as they stand, without passing through Wrapped, so
// their line breaks must be kept under 80 columns by hand.
constexpr std::string_view HelpIntro =
    "Turns any file into a text of decimal numbers and back, with a key file of\n"
    "random bytes. INPUT left out, or -, is standard input; OUTPUT left out, or -,\n"
    "is standard output.\n"
    "\n"
    "Commands:\n"
    "  keygen    write a new key file, readable by its owner only\n"
    "  encrypt   write the cipher text of INPUT to OUTPUT\n"
    "  decrypt   write the bytes of the cipher text INPUT to OUTPUT\n";

constexpr std::string_view HelpClosing =
    "Exit status: 0 on success; 1 when the operation fails, with one line on\n"
    "standard error, and a named OUTPUT is left as it was; 2 for a usage error.\n"
    "\n"
    "The cipher text shows the input's length and carries no integrity check: a\n"
    "wrong key or a cut cipher text decrypts to other bytes with status 0.\n"
    "The full reference: man zandrel-cli\n";

// The order of the synopsis lines in HelpText. Help and Version are absent because their line is
// made from the table's `alone` rows.
constexpr Command Commands[] = {Command::Keygen, Command::Encrypt, Command::Decrypt};

// Built on first use, since some help texts contain limits turned into strings, and kept until the
// program ends, so the row pointers and the span handed out stay valid. The five flags in a row
// are keygen, encrypt, decrypt, required and alone: --start has false, true, false, false, false,
// so encrypt takes it and may go without it.
const std::vector<OptionSpec>& Table() {
    static const std::vector<OptionSpec> table = {
        {"key", 'k', "KEYFILE", Setting::Key, false, true, true, true, false,
         "the key file to encrypt or decrypt with"},
        {"start", 's', "N", Setting::Start, false, true, false, false, false,
         "the start number, at most " + std::to_string(StartNumberLimit) +
             ": decimal with an optional sign, or hexadecimal after $, x or 0x; when left "
             "out, drawn from a generator seeded with the clock"},
        {"threads", 0, "N", Setting::Threads, false, true, true, false, false,
         "worker threads, 1 to " + std::to_string(MostThreads) +
             "; when left out, one per core this process may run on"},
        {"force", 'f', "", Setting::Force, true, true, true, false, false,
         "replace an existing KEYFILE or OUTPUT, or write into a named pipe there; read "
         "bytes or cipher text from a terminal, or write decrypted bytes to one"},
        {"quiet", 'q', "", Setting::Quiet, false, true, true, false, false,
         "show no progress line on a terminal"},
        {"help", 'h', "", Setting::Help, true, true, true, false, true, "show this help"},
        {"version", 'V', "", Setting::Version, false, false, false, false, true,
         "show the version"},
    };
    return table;
}

// Null means either that no row has this name or that the command does not take it, so decrypt
// reports --start as an unknown option. Names must match in full; abbreviations are not tried.
const OptionSpec* FindLong(std::string_view name, Command command) {
    for (const OptionSpec& option : Table())
        if (option.longName == name && TakesOption(command, option))
            return &option;
    return nullptr;
}

const OptionSpec* FindShort(char name, Command command) {
    for (const OptionSpec& option : Table())
        if (option.shortName == name && TakesOption(command, option))
            return &option;
    return nullptr;
}

// In place of a command: "--help" or "-h", "--version" or "-V".
const OptionSpec* FindAlone(std::string_view arg) {
    for (const OptionSpec& option : Table())
        if (option.alone && (arg == "--" + std::string(option.longName) ||
                             (option.shortName != 0 && arg == std::string{'-', option.shortName})))
            return &option;
    return nullptr;
}

// An argument quoted as a message shows it: plain ones in single quotes, ones with
// control characters in the shell's own quoting.
std::string Shown(const std::string& arg) {
    // QuotedName gives plain text back unchanged, and only then are single quotes added here; text
    // it did quote must not be quoted twice.
    const std::string quoted = QuotedName(arg);
    return quoted == arg ? "'" + arg + "'" : quoted;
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

// The options of one command's synopsis: "-k KEYFILE [-fq] [-s N]".
std::string UsageOf(Command command) {
    // Three separate parts keep the synopsis in a fixed order whatever the order of the rows. For
    // encrypt they become " -k KEYFILE", "fq" and " [-s N] [--threads N]".
    std::string required, flags, optional;
    for (const OptionSpec& option : Table()) {
        if (!TakesOption(command, option) || option.alone)
            continue;
        const std::string name = option.shortName != 0 ? std::string{'-', option.shortName}
                                                       : "--" + std::string(option.longName);
        // Flags are shown by their letter alone, so a row that takes no value needs a short name
        // to appear properly in the synopsis.
        if (option.value.empty())
            flags += option.shortName;
        else if (option.required)
            required += " " + name + " " + std::string(option.value);
        else
            optional += " [" + name + " " + std::string(option.value) + "]";
    }
    const std::string operands = command == Command::Keygen ? " KEYFILE" : " [INPUT [OUTPUT]]";
    return required + (flags.empty() ? "" : " [-" + flags + "]") + optional + operands;
}

// An option's names, then its text from column HelpIndent on, wrapped at HelpWidth;
// names too wide for their column put the text on the next line.
std::string Wrapped(std::string names, const std::string& text) {
    std::string out;
    std::string line = std::move(names);
    // At least two spaces must separate the names from the text. "  -k, --key KEYFILE" is 19
    // characters long and just fits, as 19 + 2 is 21; one more character would move the text to
    // the next line.
    if (line.size() + 2 > HelpIndent) {
        out += line + "\n";
        line.clear();
    }
    line.resize(HelpIndent, ' ');
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        // The 1 is the space before the word. The first word on a line is placed without this
        // test, so a word wider than the 58 columns left for text gets a line of its own rather
        // than an empty line before it.
        if (!first && line.size() + 1 + word.size() > HelpWidth) {
            out += line + "\n";
            line = std::string(HelpIndent, ' ');
            first = true;
        }
        line += (first ? "" : " ") + word;
        first = false;
        at = end + 1;
    }
    return out + line + "\n";
}

std::variant<std::int32_t, UsageError> ParseStartNumber(const std::string& text) {
    std::optional<std::int32_t> value = TryStrToInt(text);
    if (!value)
        return UsageError{"--start: " + InvalidIntegerMessage(QuotedName(text))};
    // Only the upper bound is tested, so negative numbers are accepted. The message shows the
    // value in decimal even when it was typed in hexadecimal.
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
        return UsageError{"--threads: " + InvalidIntegerMessage(QuotedName(text))};
    // Zero is refused here because Options uses it for "left out", and Apply relies on that to
    // notice a second --threads.
    if (*value < 1 || static_cast<unsigned>(*value) > MostThreads)
        return UsageError{"--threads: " + std::to_string(*value) + " is not between 1 and " +
                          std::to_string(MostThreads)};
    return static_cast<unsigned>(*value);
}

// Takes one option's value into `options`.
std::optional<UsageError> Apply(const OptionSpec& option, const std::string& value,
                                Options& options, bool& haveKey) {
    switch (option.setting) {
    case Setting::Key:
        // A flag of its own is needed because the name may be empty: "--key=" counts as given, and
        // ParseCommandLine then reports the empty name instead of a missing key.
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
    // Force and quiet only switch something on, so giving them twice is harmless and not an error,
    // unlike the options that carry a value.
    case Setting::Force:
        options.force = true;
        break;
    case Setting::Quiet:
        options.quiet = true;
        break;
    case Setting::Help:
        // Replaces the command itself, which is how ParseCommandLine learns of a help request
        // inside a bundle such as -qh.
        options.command = Command::Help;
        break;
    case Setting::Version: // never taken by a command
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
    // Moves the caller's index on, so the main loop does not read the value again as an operand.
    // The next argument is taken whatever it looks like, which lets "-s -5" pass a negative
    // number.
    auto valueAfter = [&]() -> std::optional<std::string> {
        if (i + 1 < args.size())
            return args[++i];
        return std::nullopt;
    };
    if (arg.starts_with("--")) {
        const std::string body = arg.substr(2);
        // Only the first equals sign divides name from value: "--key=a=b" gives the value "a=b".
        // Without one, `equals` is npos and the name is the whole body.
        const std::size_t equals = body.find('=');
        const std::string name = body.substr(0, equals);
        const OptionSpec* option = FindLong(name, options.command);
        if (option == nullptr)
            return UsageError{"unknown option " + Shown("--" + name) + " for " + command};
        std::string value;
        if (equals != std::string::npos) {
            // The sign alone is enough for this error, so "--force=" is refused too. For an option
            // that takes a value, "--key=" means an empty value and does not reach for the next
            // argument.
            if (option->value.empty())
                return UsageError{"option " + Shown("--" + name) + " takes no value"};
            value = body.substr(equals + 1);
        } else if (!option->value.empty()) {
            std::optional<std::string> next = valueAfter();
            if (!next)
                return UsageError{"option " + Shown(arg) + " needs a value"};
            value = *next;
        }
        return Apply(*option, value, options, haveKey);
    }
    // Letters are applied from left to right until one takes a value, which ends the bundle. In
    // "-qk KEY" the q is applied, then k finds nothing after it and takes the next argument; in
    // "-kq" the key file is named "q".
    for (std::size_t at = 1; at < arg.size(); ++at) {
        const OptionSpec* option = FindShort(arg[at], options.command);
        const std::string shown = std::string("-") + arg[at];
        if (option == nullptr)
            return UsageError{"unknown option " + Shown(shown) + " for " + command};
        if (option->value.empty()) {
            if (std::optional<UsageError> error = Apply(*option, "", options, haveKey))
                return error;
            continue;
        }
        // An equals sign has no special meaning after a short option: "-k=KEY" names the file
        // "=KEY".
        std::string value = arg.substr(at + 1);
        if (value.empty()) {
            std::optional<std::string> next = valueAfter();
            if (!next)
                return UsageError{"option " + Shown(shown) + " needs a value"};
            value = *next;
        }
        return Apply(*option, value, options, haveKey);
    }
    return std::nullopt;
}

} // namespace

std::string UsageErrorText(const UsageError& error) {
    return "zandrel-cli: " + error.message + "\nTry 'zandrel-cli --help' for more information.\n";
}

std::span<const OptionSpec> OptionTable() {
    return Table();
}

// Help and Version take no options, hence false by default. Both the parser's lookups and the
// synopsis ask here, so they agree on what a command accepts.
bool TakesOption(Command command, const OptionSpec& option) {
    switch (command) {
    case Command::Keygen:
        return option.keygen;
    case Command::Encrypt:
        return option.encrypt;
    case Command::Decrypt:
        return option.decrypt;
    default:
        return false;
    }
}

std::string HelpText() {
    std::string help = "Usage:\n";
    for (Command command : Commands)
        help += "  zandrel-cli " + CommandName(command) + UsageOf(command) + "\n";
    // Joins the options that can replace a command into "-h | --help | -V | --version".
    std::string alone;
    for (const OptionSpec& option : Table())
        if (option.alone)
            alone += std::string(alone.empty() ? "" : " | ") + "-" + option.shortName + " | --" +
                     std::string(option.longName);
    help += "  zandrel-cli " + alone + "\n\n";
    help += HelpIntro;
    help += "\nOptions:\n";
    for (const OptionSpec& option : Table()) {
        // Six spaces are as wide as "  -k, ", so long names line up whether or not the option has
        // a letter.
        std::string names = option.shortName != 0 ? std::string("  -") + option.shortName + ", "
                                                  : std::string(6, ' ');
        names += "--" + std::string(option.longName);
        if (!option.value.empty())
            names += " " + std::string(option.value);
        help += Wrapped(names, option.help);
    }
    help += "\n";
    help += HelpClosing;
    return help;
}

std::variant<Options, UsageError> ParseCommandLine(std::span<const std::string> args) {
    Options options;
    if (args.empty())
        return UsageError{"no command given"};
    // Help wins over any mistake elsewhere on the line, so this scan comes before all checks:
    // "encrypt --bogus --help" shows the help. It does not know which arguments are option values,
    // so "--key -h" asks for help as well. It stops at "--", after which "--help" can be a file
    // name.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (const OptionSpec* alone = FindAlone(arg); alone && alone->setting == Setting::Help) {
            options.command = Command::Help;
            return options;
        }
    }

    const std::string& first = args.front();
    // Version counts only as the first and sole argument; after a command, no row lets it through
    // and it is an unknown option.
    if (const OptionSpec* alone = FindAlone(first); alone && alone->setting == Setting::Version) {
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
        return UsageError{"a command must come first, not the option " + Shown(first)};
    else
        return UsageError{"unknown command " + Shown(first)};

    std::vector<std::string> operands;
    bool haveKey = false;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is an operand, the name of a standard stream. Once "--" has been seen,
        // everything is an operand, including "-f" and a second "--".
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (std::optional<UsageError> error = ParseOption(args, i, options, haveKey)) {
            return *error;
        } else if (options.command == Command::Help) {
            return options; // -h inside a bundle
        }
    }

    if (options.command == Command::Keygen) {
        if (operands.empty())
            return UsageError{"keygen needs a KEYFILE"};
        if (operands.size() > 1)
            return UsageError{"keygen takes one KEYFILE, not also " + Shown(operands[1])};
        options.keyFile = operands[0];
    } else {
        // The table's `required` flag only shapes the synopsis; the parser enforces it here by
        // hand, so another required option would need its own check.
        if (!haveKey)
            return UsageError{first + " needs --key KEYFILE"};
        if (operands.size() > 2)
            return UsageError{first + " takes INPUT and OUTPUT, not also " + Shown(operands[2])};
        // Operands left out keep the "-" that Options starts with, so a single operand is INPUT
        // and the output stays standard output.
        if (!operands.empty())
            options.input = operands[0];
        if (operands.size() > 1)
            options.output = operands[1];
    }
    // These checks serve all three commands, since keygen's operand and --key end up in the same
    // field.
    if (options.keyFile.empty())
        return UsageError{"the key file name is empty"};
    // A file that really has this name can still be given as "./-".
    if (options.keyFile == "-")
        return UsageError{"the key file must be a named file, not -"};
    // The default is "-", so an empty name was passed explicitly, as a quoted but unset shell
    // variable would do. For keygen both names still hold their defaults and pass.
    if (options.input.empty())
        return UsageError{"the INPUT name is empty"};
    if (options.output.empty())
        return UsageError{"the OUTPUT name is empty"};
    return options;
}
