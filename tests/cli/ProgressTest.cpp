#include "tests/cli/CliHarness.h"

namespace {

constexpr const char* Wipe = "\r\033[K";

class CliProgressTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteKey("k", ExampleKey());
        Write("data.bin", Bytes({80, 30, 40}));
        Write("cipher.txt", "6 1 2 0 ");
    }
    CliResult OnTerminal(std::vector<std::string> args) {
        CliRun run{std::move(args)};
        run.standardErrorOnTerminal = true;
        return Run(run);
    }
};

TEST_F(CliProgressTest, ShowsPercentOnATerminalThenWipesIt) {
    CliResult encrypt = OnTerminal({"encrypt", "-k", "k", "data.bin", "c"});
    ASSERT_EQ(encrypt.exitCode, 0) << encrypt.err;
    EXPECT_NE(encrypt.err.find("\rencrypting data.bin"), std::string::npos) << encrypt.err;
    EXPECT_NE(encrypt.err.find("%"), std::string::npos) << encrypt.err;
    EXPECT_TRUE(encrypt.err.ends_with(Wipe)) << encrypt.err;

    CliResult decrypt = OnTerminal({"decrypt", "-k", "k", "cipher.txt", "d"});
    ASSERT_EQ(decrypt.exitCode, 0) << decrypt.err;
    EXPECT_NE(decrypt.err.find("\rdecrypting cipher.txt"), std::string::npos) << decrypt.err;
    EXPECT_TRUE(decrypt.err.ends_with(Wipe)) << decrypt.err;
}

// On one terminal for both streams, the wipe at the end would take the cipher text
// with it (it has no line break): the output itself is all that is shown, for a
// named terminal as OUTPUT too.
TEST_F(CliProgressTest, NoneWhenTheOutputIsATerminal) {
    for (const char* output : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(output);
        CliRun run{{"encrypt", "-k", "k", "-s", "6", "data.bin", output}};
        run.standardErrorOnTerminal = true;
        run.standardOutputOnTerminal = true;

        const CliResult result = Run(run);

        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "6 1 2 0 ");
    }
}

TEST_F(CliProgressTest, QuietShowsNothing) {
    CliResult result = OnTerminal({"encrypt", "--quiet", "-k", "k", "data.bin", "c"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

// The failure's line must not be glued to the progress line.
TEST_F(CliProgressTest, FailureLineFollowsAWipedProgressLine) {
    // Enough bytes for the progress line to be drawn before the last one fails.
    std::string input;
    for (int i = 0; i < 3000; ++i)
        input += Bytes({80, 20});
    Write("unreachable", input + Bytes({80, 10}));
    CliResult result = OnTerminal({"encrypt", "-k", "k", "-s", "6", "unreachable", "c"});
    EXPECT_EQ(result.exitCode, 1);
    std::size_t message = result.err.find("zandrel-cli: unreachable: ");
    ASSERT_NE(message, std::string::npos) << result.err;
    EXPECT_EQ(result.err.rfind(Wipe, message), message - 4) << result.err;
}

} // namespace
