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

// A link at OUTPUT may have been planted by another user to point anywhere the
// victim may write: it is an existing name, refused without --force, and replaced
// itself with --force, never followed, dangling or not.
TEST_F(CliOutputTest, ForceReplacesALinkItselfNotWhatItPointsTo) {
    Write("real.txt", "old");
    const struct {
        const char* name;
        const char* target;
    } links[] = {{"to-file", "real.txt"}, {"dangling", "elsewhere.txt"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        ASSERT_EQ(::symlink(link.target, PathOf(link.name).c_str()), 0);

        const CliResult refused = Run({"encrypt", "-k", "k", "-s", "6", "in", link.name});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, "zandrel-cli: " + std::string(link.name) +
                                   ": already exists (use --force to replace it)\n");

        const CliResult replaced =
            Run({"encrypt", "-k", "k", "-s", "6", "--force", "in", link.name});
        ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
        struct stat status {};
        ASSERT_EQ(::lstat(PathOf(link.name).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(Read(link.name), "6 1 2 0 ");
    }
    EXPECT_EQ(Read("real.txt"), "old");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"dangling", "in", "k", "real.txt", "to-file"}));
}

// A named pipe at OUTPUT may be another user's, waiting to read what was meant for
// a file: refused without --force, before anything is written or waited for.
TEST_F(CliOutputTest, NamedPipeIsWrittenIntoOnlyWithForce) {
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    // A reader from the start, so that a tool that wrote anyway would not hang.
    const int reader = ::open(PathOf("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const CliResult refused = Run({"encrypt", "-k", "k", "-s", "6", "in", "pipe"});
    char buffer[16];
    const ssize_t leaked = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "zandrel-cli: pipe: already exists and is not a regular file; give "
                           "--force to write into it, or write to - with a redirection\n");
    EXPECT_LE(leaked, 0) << "written into the pipe";

    std::future<std::string> received = std::async(std::launch::async, [this] {
        std::ifstream in(PathOf("pipe"), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    });
    const CliResult forced = Run({"encrypt", "-k", "k", "-s", "6", "--force", "in", "pipe"});

    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(received.get(), "6 1 2 0 ");
    struct stat status {};
    ASSERT_EQ(::lstat(PathOf("pipe").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A character device is named on purpose and is no file to replace: written into
// without --force.
TEST_F(CliOutputTest, DeviceIsWrittenIntoWithoutForce) {
    const CliResult result = Run({"encrypt", "-k", "k", "-s", "6", "in", "/dev/null"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

// However a FIFO is named twice, it is refused as the same regular file is, at once:
// opening it for the output or the input would wait for a partner that never comes.
TEST_F(CliOutputTest, SameFifoAsInputAndOutputIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", PathOf("link").c_str()), 0);
    for (const char* output : {"pipe", "./pipe", "link"}) {
        // Without --force (--quiet stands in its place) and with it.
        for (const char* force : {"--quiet", "--force"}) {
            SCOPED_TRACE(std::string(output) + " " + force);
            const CliResult result = Run({"encrypt", "-k", "k", force, "pipe", output});
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, "zandrel-cli: " + std::string(output) +
                                      ": is the input file; choose another output\n");
        }
    }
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
