#include "tests/cli/CliHarness.h"

namespace {

constexpr const char* Synopsis =
    "Usage:\n"
    "  zandrel-cli keygen [--force] KEYFILE\n"
    "  zandrel-cli encrypt -k|--key KEYFILE [-s|--start N] [--threads N] [--force] [--quiet]\n"
    "                      INPUT OUTPUT\n"
    "  zandrel-cli decrypt -k|--key KEYFILE [--threads N] [--force] [--quiet]\n"
    "                      INPUT OUTPUT\n"
    "  zandrel-cli --help | --version\n";

struct UsageCase {
    std::vector<std::string> args;
    std::string complaint; // part of the first line on standard error
};

class UsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

// A usage error exits with 2, says what is wrong, prints the synopsis and touches
// no file: the folder holds the key file `k` and the input `in` and nothing more.
TEST_P(UsageTest, ExitsTwoWithTheSynopsisAndTouchesNothing) {
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));
    const UsageCase& usage = GetParam();

    CliResult result = Run(usage.args);

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    std::string firstLine = result.err.substr(0, result.err.find('\n'));
    EXPECT_NE(firstLine.find("zandrel-cli: "), std::string::npos) << result.err;
    EXPECT_NE(firstLine.find(usage.complaint), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(Synopsis), std::string::npos) << result.err;
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "k"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cli, UsageTest,
    ::testing::Values(
        UsageCase{{}, "no command"}, UsageCase{{"frobnicate", "in"}, "unknown command"},
        UsageCase{{"-k", "k", "encrypt", "in", "out"}, "command must come first"},
        UsageCase{{"encrypt", "in", "out"}, "--key"},
        UsageCase{{"encrypt", "-k", "k", "in"}, "INPUT and OUTPUT"},
        UsageCase{{"decrypt", "-k", "k", "in", "out", "more"}, "nothing more"},
        UsageCase{{"encrypt", "-k"}, "needs a value"},
        UsageCase{{"encrypt", "-k", "k", "--key", "k", "in", "out"}, "twice"},
        UsageCase{{"decrypt", "-k", "k", "-s", "5", "in", "out"}, "unknown option '-s'"},
        UsageCase{{"keygen", "--quiet", "new.key"}, "unknown option '--quiet'"},
        UsageCase{{"encrypt", "-k", "k", "--verbose", "in", "out"}, "unknown option"},
        UsageCase{{"keygen"}, "KEYFILE"}, UsageCase{{"keygen", "a", "b"}, "one KEYFILE"},
        UsageCase{{"keygen", "-"}, "named file"},
        UsageCase{{"encrypt", "--key", "-", "in", "out"}, "named file"},
        // The start number: the field's conversion, and nothing above 231001.
        UsageCase{{"encrypt", "-k", "k", "-s", "231002", "in", "out"}, "231001"},
        UsageCase{{"encrypt", "-k", "k", "--start=0x7FFFFFFF", "in", "out"}, "231001"},
        UsageCase{{"encrypt", "-k", "k", "-s", "12 ", "in", "out"},
                  "'12 ' is not a valid integer value"},
        UsageCase{{"encrypt", "-k", "k", "-s", "", "in", "out"}, "'' is not a valid integer value"},
        UsageCase{{"encrypt", "-k", "k", "-s", "1e3", "in", "out"}, "not a valid integer"},
        UsageCase{{"encrypt", "-k", "k", "-s", "2147483648", "in", "out"}, "not a valid integer"},
        UsageCase{{"encrypt", "-k", "k", "-s", "-0x10", "in", "out"}, "not a valid integer"},
        UsageCase{{"--version", "extra"}, "no arguments"},
        UsageCase{{"encrypt", "-k", "k", "--threads", "0", "in", "out"}, "between 1 and 1024"},
        UsageCase{{"decrypt", "-k", "k", "--threads=1025", "in", "out"}, "between 1 and 1024"},
        UsageCase{{"decrypt", "-k", "k", "--threads", "-2", "in", "out"}, "between 1 and 1024"},
        UsageCase{{"encrypt", "-k", "k", "--threads", "two", "in", "out"}, "not a valid integer"},
        UsageCase{{"encrypt", "-k", "k", "--threads"}, "needs a value"},
        UsageCase{{"encrypt", "-k", "k", "--threads", "2", "--threads=2", "in", "out"}, "twice"},
        UsageCase{{"keygen", "--threads", "2", "new.key"}, "unknown option '--threads'"}));

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
    for (const char* help : {"--help", "-h"}) {
        CliResult result = Run({help});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out.rfind(Synopsis, 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
    }
    CliResult help = Run({"encrypt", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind(Synopsis, 0), 0u);

    CliResult version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("zandrel-cli ", 0), 0u) << version.out;
    EXPECT_EQ(LineCount(version.out), 1u);
}

} // namespace
