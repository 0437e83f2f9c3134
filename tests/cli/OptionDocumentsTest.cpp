// The manual page and the shell completion name exactly the options of the tool's
// option table, with the same values, commands and synopsis as --help, which is
// made from that table.
#include "cli/CommandLine.h"
#include <algorithm>
#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr Command Commands[] = {Command::Keygen, Command::Encrypt, Command::Decrypt};

std::string CommandWord(Command command) {
    return command == Command::Keygen    ? "keygen"
           : command == Command::Encrypt ? "encrypt"
                                         : "decrypt";
}

std::vector<std::string> LinesOf(const char* path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// One mdoc line as the page shows it, for the few macros a synopsis and an option
// list use: Fl puts a dash before each of its words, Ar shows its word, Op opens a
// bracket that closes at the end of the line, and a lone "," or "|" stays.
std::string Rendered(const std::string& line) {
    std::string out;
    int open = 0;
    bool flags = false;
    bool afterBracket = false;
    for (std::string word : Words(line.substr(1))) {
        if (word == "Op") {
            out += out.empty() || afterBracket ? "[" : " [";
            ++open, afterBracket = true, flags = false;
            continue;
        }
        if (word == "Fl" || word == "Ar" || word == "Cm") {
            flags = word == "Fl";
            continue;
        }
        if (word.starts_with("\\-"))
            word = "-" + word.substr(2);
        if (flags && word != "|" && word != ",")
            word = "-" + word;
        out += (out.empty() || afterBracket || word == "," ? "" : " ") + word;
        afterBracket = false;
    }
    return out + std::string(static_cast<std::size_t>(open), ']');
}

std::string NamesOf(const OptionSpec& option) {
    std::string names = option.shortName != 0 ? std::string{'-', option.shortName} + ", " : "";
    names += "--" + std::string(option.longName);
    if (!option.value.empty())
        names += " " + std::string(option.value);
    return Lower(names);
}

// The lines of the page's section `title`, up to the next one.
std::vector<std::string> Section(const std::vector<std::string>& page, const std::string& title) {
    const auto start = std::find(page.begin(), page.end(), ".Sh " + title);
    EXPECT_NE(start, page.end()) << title;
    const auto end = std::find_if(start + (start != page.end()), page.end(),
                                  [](const std::string& line) { return line.starts_with(".Sh "); });
    return {start, end};
}

TEST(OptionDocuments, ManualPageFollowsTheTable) {
    const std::vector<std::string> page = LinesOf(ZANDREL_CLI_MANUAL);

    std::set<std::string> listed, table;
    for (const std::string& line : Section(page, "OPTIONS"))
        if (line.starts_with(".It Fl"))
            listed.insert(Lower(Rendered(line.substr(3))));
    for (const OptionSpec& option : OptionTable())
        table.insert(NamesOf(option));
    EXPECT_EQ(listed, table);

    // Each synopsis line, as --help shows it (which is made from the table).
    std::vector<std::string> synopsis;
    for (const std::string& line : Section(page, "SYNOPSIS")) {
        if (line == ".Nm")
            synopsis.push_back("zandrel-cli");
        else if (!synopsis.empty() && line.starts_with("."))
            synopsis.back() += " " + Lower(Rendered(line));
    }
    std::vector<std::string> usage;
    std::istringstream help(HelpText());
    for (std::string line; std::getline(help, line);)
        if (line.starts_with("  zandrel-cli "))
            usage.push_back(Lower(line.substr(2)));
    EXPECT_EQ(synopsis, usage);
}

// The completion file's words for one case pattern, `name) options='...'`.
std::set<std::string> WordsAfter(const std::string& script, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(script, match, std::regex(pattern)))
        return {};
    const std::vector<std::string> words = Words(match[1]);
    return {words.begin(), words.end()};
}

TEST(OptionDocuments, CompletionFollowsTheTable) {
    const std::vector<std::string> lines = LinesOf(ZANDREL_CLI_COMPLETION);
    std::string script;
    for (const std::string& line : lines)
        script += line + "\n";

    std::set<std::string> alone, commands, valued, valuedForms, flags;
    for (const OptionSpec& option : OptionTable()) {
        const std::string longName = "--" + std::string(option.longName);
        if (option.alone)
            alone.insert(longName);
        if (option.value.empty()) {
            if (option.shortName != 0 && !option.alone)
                flags.insert(std::string(1, option.shortName));
            continue;
        }
        valued.insert(longName);
        valuedForms.insert(longName);
        if (option.shortName != 0)
            valuedForms.insert(std::string{'-', option.shortName});
    }
    for (Command command : Commands) {
        SCOPED_TRACE(CommandWord(command));
        commands.insert(CommandWord(command));
        std::set<std::string> offered;
        for (const OptionSpec& option : OptionTable())
            if (TakesOption(command, option))
                offered.insert("--" + std::string(option.longName));
        EXPECT_EQ(WordsAfter(script, "\\n\\s*" + CommandWord(command) + "\\) options='([^']*)'"),
                  offered);
    }
    EXPECT_EQ(WordsAfter(script, "compgen -W '(--[^']*)'"), alone);
    EXPECT_EQ(WordsAfter(script, "compgen -W '([a-z][^']*)'"), commands);

    // A value follows these, both where a value is completed and where the command is
    // looked for past them; bundled short flags come before a short one.
    std::set<std::string> completedValues, skipped;
    const std::regex alternatives("^\\s*([-a-z|\\[\\]* ]+)\\)(.*)$");
    for (const std::string& line : lines) {
        std::smatch match;
        if (!std::regex_match(line, match, alternatives))
            continue;
        const bool skipsValue = match[2].str().find("((i++))") != std::string::npos;
        for (std::string word : Words(match[1])) {
            if (word == "|" || word == "*" || word == "\"\"" || !word.starts_with("-"))
                continue;
            if (word.starts_with("-[")) {
                const std::string letters = word.substr(2, word.find(']') - 2);
                std::set<std::string> bundled;
                for (char letter : letters)
                    bundled.insert(std::string(1, letter));
                EXPECT_EQ(bundled, flags) << line;
                word = "-" + word.substr(word.find("]*") + 2);
            }
            if (word == "-*")
                continue;
            (skipsValue ? skipped : completedValues).insert(word);
        }
    }
    EXPECT_EQ(skipped, valuedForms);
    EXPECT_EQ(completedValues, valuedForms);
    EXPECT_FALSE(valued.empty());
}

} // namespace
