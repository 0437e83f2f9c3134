#include "tests/cli/CliHarness.h"
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// An advisory lock that another program holds on one of the tool's files.
class LockedByAnother {
public:
    LockedByAnother(const std::string& path, int operation)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, operation | LOCK_NB), 0);
    }
    ~LockedByAnother() { ::close(fd_); }

private:
    int fd_;
};

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

// Many runs may share one key and one input: the tool only reads them, and readers
// share. A writer holding either makes the run fail, with the file named.
TEST_F(CliTest, KeyAndInputShareWithReadersButNotWriters) {
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));
    {
        LockedByAnother key(PathOf("k"), LOCK_SH);
        LockedByAnother input(PathOf("in"), LOCK_SH);
        CliResult result = Run({"encrypt", "-k", "k", "-s", "6", "in", "out"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(Read("out"), "6 1 2 0 ");
    }
    for (const std::string held : {"k", "in"}) {
        SCOPED_TRACE(held);
        LockedByAnother writer(PathOf(held), LOCK_EX);
        CliResult result = Run({"encrypt", "-k", "k", "--force", "-s", "6", "in", "out"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(LineCount(result.err), 1u) << result.err;
        EXPECT_EQ(result.err, "zandrel-cli: " + held + ": is in use by another operation\n");
    }
}

// With standard output as the output there is no file to take back: a failure keeps
// everything produced before it, header included, beyond the output buffer too.
TEST_F(CliTest, AStreamOutputKeepsWhatCameBeforeAFailure) {
    WriteKey("k", ExampleKey());
    // 80, 30, 40 encode from any position; a 10 right after an 80 is out of reach.
    for (const std::size_t repeats : {std::size_t{1}, std::size_t{600000}}) {
        SCOPED_TRACE(repeats);
        const std::string good = Repeated(Bytes({80, 30, 40}), repeats) + Bytes({80});
        Write("good", good);
        Write("bad", good + Bytes({10}));
        const CliResult expected = Run({"encrypt", "-k", "k", "-s", "6", "good", "-"});
        ASSERT_EQ(expected.exitCode, 0) << expected.err;

        const CliResult failed = Run({"encrypt", "-k", "k", "-s", "6", "bad", "-"});
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(LineCount(failed.err), 1u) << failed.err;
        EXPECT_EQ(failed.out.size(), expected.out.size());
        EXPECT_TRUE(failed.out == expected.out) << "not what came before the failure";
    }
}

// Standard streams left non-blocking by whoever handed them over are waited for,
// both ways: an input with nothing in it yet, and an output pipe that is full.
TEST_F(CliTest, NonBlockingStandardStreamsAreWaitedFor) {
    ASSERT_EQ(Run({"keygen", "k"}).exitCode, 0);
    // More cipher text than a pipe holds, from less input than one holds.
    const std::string input = RandomBytes(30000, 5);
    Write("in", input);
    ASSERT_EQ(Run({"encrypt", "-k", "k", "-s", "9", "in", "expected"}).exitCode, 0);
    ASSERT_GT(Read("expected").size(), 65536u);

    CliRun fromInput({"encrypt", "-k", "k", "-s", "9", "-", "out"}, input);
    fromInput.nonBlockingStreams = true;
    const CliResult read = Run(fromInput);
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_TRUE(Read("out") == Read("expected"));

    CliRun toOutput({"encrypt", "-k", "k", "-s", "9", "in"});
    toOutput.nonBlockingStreams = true;
    const CliResult written = Run(toOutput);
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_TRUE(written.out == Read("expected"));
}
