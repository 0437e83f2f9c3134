// The usage errors, help and version as a process shows them: the exit status, the
// two lines on standard error, and a failed write of --help or --version. What each
// command line means is checked in process (CommandLineTest).
#include "tests/cli/CliHarness.h"
#include <filesystem>

namespace {

struct UsageCase {
    std::vector<std::string> args;
    std::string line; // the first line on standard error
};

class UsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

// A usage error exits with 2, prints the one thing that is wrong and where to read
// more, and touches no file: the folder holds the key file `k` and the input `in`.
TEST_P(UsageTest, ExitsTwoWithOneLineAndTouchesNothing) {
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));
    const UsageCase& usage = GetParam();

    CliResult result = Run(usage.args);

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "zandrel-cli: " + usage.line + "\nTry 'zandrel-cli --help' for more information.\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "k"}));
}

INSTANTIATE_TEST_SUITE_P(
    , UsageTest,
    ::testing::Values(UsageCase{{}, "no command given"},
                      UsageCase{{"encrypt", "-k", "k", "--threads", "0", "in", "out"},
                                "--threads: 0 is not between 1 and 256"},
                      UsageCase{{"keygen", "k", "in"}, "keygen takes one KEYFILE, not also 'in'"}));

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        CliResult result = Run({help});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out.rfind("Usage:\n", 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
    }
    for (const char* version : {"--version", "-V"}) {
        SCOPED_TRACE(version);
        CliResult result = Run({version});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out.rfind("zandrel-cli ", 0), 0u) << result.out;
        EXPECT_EQ(LineCount(result.out), 1u);
        EXPECT_EQ(result.err, "");
    }
}

#ifndef _WIN32
// A full disk behind standard output fails --help and --version as it fails any
// other command, with the system's reason and status 1.
TEST_F(CliTest, HelpAndVersionReportAFailedWrite) {
    std::filesystem::create_symlink("/dev/full", PathOf("full"));
    for (const char* option : {"--help", "-V"}) {
        SCOPED_TRACE(option);
        CliRun run({option});
        run.standardOutputFile = "full";
        const CliResult result = Run(run);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "zandrel-cli: standard output: No space left on device\n");
    }
}
#endif

} // namespace
