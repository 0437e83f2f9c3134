// What each command line means, parsed in process: the options, their short and
// bundled forms, the operands left out, and every usage error's one line.
#include "cli/CommandLine.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The result holds either the options or one usage error. The arguments begin with the command;
// the program's own name is not among them.
std::variant<Options, UsageError> Parse(const std::vector<std::string>& args) {
    return ParseCommandLine(args);
}

// Puts the options into one line, so that a single comparison covers them and a mismatch prints
// both sides readably. A field left out of this text would not be compared at all. A start number
// that was not given reads "none", which keeps it apart from a given 0.
std::string Describe(const Options& o) {
    std::ostringstream text;
    text << "command " << static_cast<int>(o.command) << ", key '" << o.keyFile << "', start "
         << (o.startNumber ? std::to_string(*o.startNumber) : "none") << ", threads " << o.threads
         << (o.force ? ", force" : "") << (o.quiet ? ", quiet" : "") << ", input '" << o.input
         << "', output '" << o.output << "'";
    return text.str();
}

struct AcceptedCase {
    std::vector<std::string> args;
    Options expected;
};

// Builds the expected options from the command, the key and the operands. The "-" defaults stand
// for operands left out, and fields not set here keep the defaults of Options itself.
Options Expect(Command command, std::string key, std::string input = "-",
               std::string output = "-") {
    Options o;
    o.command = command;
    o.keyFile = std::move(key);
    o.input = std::move(input);
    o.output = std::move(output);
    return o;
}

// Works on a copy and sets all four fields, so a case names both flags even when only one is on.
// The defaults are what the parser must yield for options not given: 0 threads and no start
// number.
Options With(Options o, bool force, bool quiet, unsigned threads = 0,
             std::optional<std::int32_t> start = std::nullopt) {
    o.force = force;
    o.quiet = quiet;
    o.threads = threads;
    o.startNumber = start;
    return o;
}

class AcceptedCommandLine : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, MeansWhatItSays) {
    const auto parsed = Parse(GetParam().args);
    // The text after the macro is evaluated only when the check fails, and then the variant does
    // hold the error. The check has to end the test, because getting the options from an error
    // would throw.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    EXPECT_EQ(Describe(std::get<Options>(parsed)), Describe(GetParam().expected));
}

const Command Encrypt = Command::Encrypt;
const Command Decrypt = Command::Decrypt;

// The empty prefix leaves the cases told apart by their index, so a case inserted in the middle
// renumbers those after it. In "-fq -kk" the first argument is two flags, and the second is -k
// with the value "k" attached; in "-qk k" the bundle's last letter takes the next argument. "-s-5"
// gives -5 and "-s 0x10" gives 16. Help wins over what stands before it: "decrypt -k k --help"
// expects plain default options, with neither the command nor the key kept.
INSTANTIATE_TEST_SUITE_P(
    , AcceptedCommandLine,
    ::testing::Values(
        // Operands left out are the standard streams.
        AcceptedCase{{"encrypt", "-k", "k"}, Expect(Encrypt, "k")},
        AcceptedCase{{"encrypt", "-k", "k", "in"}, Expect(Encrypt, "k", "in")},
        AcceptedCase{{"decrypt", "--key", "k", "-", "out"}, Expect(Decrypt, "k", "-", "out")},
        AcceptedCase{{"decrypt", "in", "--key=k", "out"}, Expect(Decrypt, "k", "in", "out")},
        // Short options, bundled, with their values attached or following.
        AcceptedCase{{"decrypt", "-fq", "-kk", "in"}, With(Expect(Decrypt, "k", "in"), true, true)},
        AcceptedCase{{"encrypt", "-qk", "k", "-s-5", "in", "out"},
                     With(Expect(Encrypt, "k", "in", "out"), false, true, 0, -5)},
        AcceptedCase{{"encrypt", "-f", "-q", "-k", "k", "-s", "0x10", "--threads=256"},
                     With(Expect(Encrypt, "k"), true, true, 256, 16)},
        AcceptedCase{
            {"encrypt", "--force", "--quiet", "--threads", "1", "--start=231001", "-k", "k"},
            With(Expect(Encrypt, "k"), true, true, 1, 231001)},
        // After "--" every argument is an operand.
        AcceptedCase{{"encrypt", "-k", "k", "--", "-in", "-h"}, Expect(Encrypt, "k", "-in", "-h")},
        AcceptedCase{{"keygen", "-f", "new.key"},
                     With(Expect(Command::Keygen, "new.key"), true, false)},
        AcceptedCase{{"-h"}, Options{}}, AcceptedCase{{"decrypt", "-k", "k", "--help"}, Options{}},
        AcceptedCase{{"-V"}, Expect(Command::Version, "", "-", "-")},
        AcceptedCase{{"--version"}, Expect(Command::Version, "", "-", "-")}));

// The message is the bare text of the error, without the program's name or the pointer to --help,
// which UsageErrorText adds.
struct RefusedCase {
    std::vector<std::string> args;
    std::string message;
};

class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, SaysWhatIsWrong) {
    const auto parsed = Parse(GetParam().args);
    // The mirror of the accepted test: if the arguments were taken after all, the failure shows
    // what they were understood to mean.
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << Describe(std::get<Options>(parsed));
    // The whole text is compared, so any change of wording in the parser has to be made in the
    // cases below as well.
    EXPECT_EQ(std::get<UsageError>(parsed).message, GetParam().message);
}

// Errors name the option as typed, and a bundle by the letter at fault: "-qk" without a value
// blames '-k'. Repeats are the exception: "-k k --key k" is reported under the long name, and the
// same value twice is still refused. For the start number, conversion comes before the limit:
// 0x7FFFFFFF is 2147483647, which fits 32 signed bits and is then too large, while 2147483648 does
// not fit and is no valid integer. In the quoted cases, "1" and a line break become '1'$'\n',
// inside the message's own quotes.
INSTANTIATE_TEST_SUITE_P(
    , RefusedCommandLine,
    ::testing::Values(
        RefusedCase{{}, "no command given"},
        RefusedCase{{"frobnicate", "in"}, "unknown command 'frobnicate'"},
        RefusedCase{{"-k", "k", "encrypt", "in", "out"},
                    "a command must come first, not the option '-k'"},
        RefusedCase{{"encrypt", "in", "out"}, "encrypt needs --key KEYFILE"},
        RefusedCase{{"decrypt", "-k", "k", "in", "out", "more"},
                    "decrypt takes INPUT and OUTPUT, not also 'more'"},
        RefusedCase{{"encrypt", "-k"}, "option '-k' needs a value"},
        RefusedCase{{"encrypt", "-qk"}, "option '-k' needs a value"},
        RefusedCase{{"encrypt", "-k", "k", "--threads"}, "option '--threads' needs a value"},
        RefusedCase{{"encrypt", "-k", "k", "--key", "k"}, "--key given twice"},
        RefusedCase{{"decrypt", "-k", "k", "-s", "5"}, "unknown option '-s' for decrypt"},
        RefusedCase{{"decrypt", "-k", "k", "-fz"}, "unknown option '-z' for decrypt"},
        RefusedCase{{"keygen", "--quiet", "new.key"}, "unknown option '--quiet' for keygen"},
        RefusedCase{{"keygen", "-q", "new.key"}, "unknown option '-q' for keygen"},
        RefusedCase{{"encrypt", "-k", "k", "--verbose"}, "unknown option '--verbose' for encrypt"},
        RefusedCase{{"encrypt", "-k", "k", "--force=yes"}, "option '--force' takes no value"},
        RefusedCase{{"keygen"}, "keygen needs a KEYFILE"},
        RefusedCase{{"keygen", "a", "b"}, "keygen takes one KEYFILE, not also 'b'"},
        RefusedCase{{"keygen", "-"}, "the key file must be a named file, not -"},
        RefusedCase{{"encrypt", "--key", "-"}, "the key file must be a named file, not -"},
        RefusedCase{{"encrypt", "--key="}, "the key file name is empty"},
        RefusedCase{{"encrypt", "-k", "k", ""}, "the INPUT name is empty"},
        RefusedCase{{"encrypt", "-k", "k", "in", ""}, "the OUTPUT name is empty"},
        RefusedCase{{"--version", "extra"}, "--version takes no arguments"},
        RefusedCase{{"-V", "encrypt"}, "-V takes no arguments"},
        // The start number: the field's conversion, and nothing above 231001.
        RefusedCase{{"encrypt", "-k", "k", "-s", "231002"},
                    "--start: 231002 is above the largest start number, 231001"},
        RefusedCase{{"encrypt", "-k", "k", "--start=0x7FFFFFFF"},
                    "--start: 2147483647 is above the largest start number, 231001"},
        RefusedCase{{"encrypt", "-k", "k", "-s", "12 "},
                    "--start: '12 ' is not a valid integer value"},
        RefusedCase{{"encrypt", "-k", "k", "-s", ""}, "--start: '' is not a valid integer value"},
        RefusedCase{{"encrypt", "-k", "k", "-s", "1e3"},
                    "--start: '1e3' is not a valid integer value"},
        RefusedCase{{"encrypt", "-k", "k", "-s", "2147483648"},
                    "--start: '2147483648' is not a valid integer value"},
        RefusedCase{{"encrypt", "-k", "k", "-s", "-0x10"},
                    "--start: '-0x10' is not a valid integer value"},
        RefusedCase{{"encrypt", "-k", "k", "-s", "1", "-s", "1"}, "--start given twice"},
        // A value with a control character stays on the one line, quoted.
        RefusedCase{{"encrypt", "-k", "k", "-s", "1\n"},
                    "--start: ''1'$'\\n'' is not a valid integer value"},
        RefusedCase{{"keygen", "a", "b\x1b"}, "keygen takes one KEYFILE, not also 'b'$'\\033'"},
        // The threads: exactly 1 to 256.
        RefusedCase{{"encrypt", "-k", "k", "--threads", "0"},
                    "--threads: 0 is not between 1 and 256"},
        RefusedCase{{"decrypt", "-k", "k", "--threads=257"},
                    "--threads: 257 is not between 1 and 256"},
        RefusedCase{{"decrypt", "-k", "k", "--threads", "-2"},
                    "--threads: -2 is not between 1 and 256"},
        RefusedCase{{"encrypt", "-k", "k", "--threads", "two"},
                    "--threads: 'two' is not a valid integer value"},
        RefusedCase{{"encrypt", "-k", "k", "--threads", "2", "--threads=2"},
                    "--threads given twice"},
        RefusedCase{{"keygen", "--threads", "2", "new.key"},
                    "unknown option '--threads' for keygen"}));

// A usage error is two lines: the one thing that is wrong, and where to read more.
TEST(CommandLineText, AUsageErrorIsOneLineAndAPointer) {
    // The text ends in a line break, and the program's name stands only before the first line, so
    // the error line can be found by its prefix.
    EXPECT_EQ(UsageErrorText(UsageError{"no command given"}),
              "zandrel-cli: no command given\nTry 'zandrel-cli --help' for more information.\n");
}

// --help fits a terminal of 80 columns, offers every option, and points to the manual.
TEST(CommandLineText, HelpFits80ColumnsAndNamesEveryOption) {
    const std::string help(HelpText());
    std::istringstream lines(help);
    // getline drops the line break, so a line may have at most 79 characters. The size counts
    // bytes, which means a character outside ASCII would count more than once.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LT(line.size(), 80u) << line;
    // The short and long forms are sought together, exactly as the list prints them, so the comma
    // and the space between them matter. The last entry is no option but the range allowed for
    // --threads, which must agree with the limits in the refused cases.
    for (const char* option : {"-k, --key", "-s, --start", "--threads", "-f, --force",
                               "-q, --quiet", "-h, --help", "-V, --version", "1 to 256"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // The manual is sought by the full command a reader would type, not merely by the tool's name,
    // which the help could contain anyway.
    EXPECT_NE(help.find("man zandrel-cli"), std::string::npos);
}

} // namespace
