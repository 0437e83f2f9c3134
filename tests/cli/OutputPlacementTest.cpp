#include "tests/cli/CliHarness.h"
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class CliOutputTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteKey("k", ExampleKey());
        Write("in", Bytes({80, 30, 40}));
    }
};

TEST_F(CliOutputTest, ExistingOutputIsReplacedOnlyWithForce) {
    Write("out", "old output");
    ASSERT_EQ(::chmod(PathOf("out").c_str(), 0640), 0);

    CliResult refused = Run({"encrypt", "-k", "k", "-s", "6", "in", "out"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(LineCount(refused.err), 1u) << refused.err;
    EXPECT_NE(refused.err.find("out: "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(Read("out"), "old output");

    CliResult replaced = Run({"encrypt", "-k", "k", "-s", "6", "--force", "in", "out"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(Read("out"), "6 1 2 0 ");
    EXPECT_EQ(ModeOf("out"), 0640u); // the replaced file's mode is kept
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "k", "out"}));
}

struct ProtectedCase {
    const char* name;
    std::string output;
    std::string role;
};

class ProtectedOutput : public CliOutputTest,
                        public ::testing::WithParamInterface<ProtectedCase> {};

// However the input or the key file is named, --force does not let the output
// land on it.
TEST_P(ProtectedOutput, IsRefusedChangingNothing) {
    ASSERT_EQ(::link(PathOf("in").c_str(), PathOf("hardlink").c_str()), 0);
    ASSERT_EQ(::symlink("in", PathOf("symlink").c_str()), 0);
    std::vector<std::string> before = Entries();

    for (const char* command : {"encrypt", "decrypt"}) {
        SCOPED_TRACE(command);
        CliResult result = Run({command, "-k", "k", "--force", "in", GetParam().output});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(LineCount(result.err), 1u) << result.err;
        EXPECT_NE(result.err.find(GetParam().output + ": is " + GetParam().role), std::string::npos)
            << result.err;
        EXPECT_EQ(Read("in"), Bytes({80, 30, 40}));
        EXPECT_EQ(Read("k"), Read("k").substr(0, 4) + ExampleKey());
        EXPECT_EQ(Entries(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(, ProtectedOutput,
                         ::testing::Values(ProtectedCase{"SamePath", "in", "the input file"},
                                           ProtectedCase{"OtherSpelling", "./in", "the input file"},
                                           ProtectedCase{"HardLink", "hardlink", "the input file"},
                                           ProtectedCase{"SymbolicLink", "symlink",
                                                         "the input file"},
                                           ProtectedCase{"KeyFile", "k", "the key file"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CliOutputTest, StandardOutputOntoTheInputIsRefused) {
    CliRun run{{"encrypt", "-k", "k", "in", "-"}};
    run.standardOutputFile = "in";

    CliResult result = Run(run);

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("standard output: is the input file"), std::string::npos)
        << result.err;
    EXPECT_EQ(Read("in"), Bytes({80, 30, 40}));
}

TEST_F(CliOutputTest, SymbolicLinkAsOutputStaysALink) {
    Write("real.txt", "old");
    ASSERT_EQ(::symlink("real.txt", PathOf("link.txt").c_str()), 0);

    CliResult result = Run({"encrypt", "-k", "k", "-s", "6", "--force", "in", "link.txt"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    struct stat status {};
    ASSERT_EQ(::lstat(PathOf("link.txt").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(Read("real.txt"), "6 1 2 0 ");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "k", "link.txt", "real.txt"}));
}

// A named pipe cannot take a file's place; the output is written into it.
TEST_F(CliOutputTest, NamedPipeIsWrittenInto) {
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    std::future<std::string> received = std::async(std::launch::async, [this] {
        std::ifstream in(PathOf("pipe"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    });

    CliResult result = Run({"encrypt", "-k", "k", "-s", "6", "in", "pipe"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(received.get(), "6 1 2 0 ");
    struct stat status {};
    ASSERT_EQ(::lstat(PathOf("pipe").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(CliOutputTest, WriteFailureIsReported) {
    CliResult result = Run({"encrypt", "-k", "k", "in", "/dev/full"});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("/dev/full: "), std::string::npos) << result.err;
}

} // namespace

namespace {

// Ended by a signal while it waits for the rest of its input, the tool leaves no
// temporary output behind: a named one it removes on the way out, and where the
// file system allows, the output has no name before it is complete.
TEST_F(CliOutputTest, SignalLeavesNoTemporaryFile) {
    bool sawStagedOutput = false;
    CliRun run{{"encrypt", "-k", "k", "-", "out"}, "some input, more to come"};
    run.whileRunning = [&](pid_t pid) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!sawStagedOutput && std::chrono::steady_clock::now() < deadline) {
            sawStagedOutput = IsWritingIntoFolder(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(pid, SIGTERM);
    };

    CliResult result = Run(run);

    EXPECT_TRUE(sawStagedOutput);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "k"}));
}

} // namespace
