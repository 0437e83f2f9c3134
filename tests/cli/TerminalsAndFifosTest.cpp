// Standard streams on a terminal, named pipes as input, and files that cannot be a
// key: what the tool reads, refuses and waits for.
#include "tests/cli/CliHarness.h"
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct TerminalCase {
    const char* name;
    std::vector<std::string> args;
    bool inputOnTerminal;
    bool outputOnTerminal;
    std::string refusal; // empty when the run goes ahead
    std::string shown;   // what reaches the terminal when it goes ahead
};

class TerminalTest : public CliTest, public ::testing::WithParamInterface<TerminalCase> {};

// Bytes or cipher text typed at a terminal, and decrypted bytes written to one, are
// refused in one line unless --force; the cipher text is text and may be shown.
TEST_P(TerminalTest, RefusesUnlessForced) {
    const TerminalCase& c = GetParam();
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));
    Write("cipher", "6 1 2 0 ");
    CliRun run(c.args);
    run.standardInputOnTerminal = c.inputOnTerminal;
    run.standardOutputOnTerminal = c.outputOnTerminal;

    const CliResult result = Run(run);

    if (!c.refusal.empty()) {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "zandrel-cli: " + c.refusal + "\n");
        EXPECT_EQ(Entries(), (std::vector<std::string>{"cipher", "in", "k"}));
        return;
    }
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, c.shown);
}

const std::string TypeBytes = "standard input: is a terminal; give INPUT, or --force to type "
                              "the bytes in";
const std::string TypeCipherText = "standard input: is a terminal; give INPUT, or --force to "
                                   "type the cipher text in";
const std::string WriteBytes = "standard output: is a terminal; give OUTPUT, or --force to write "
                               "the bytes to it";

INSTANTIATE_TEST_SUITE_P(
    , TerminalTest,
    ::testing::Values(
        TerminalCase{"EncryptFromTty", {"encrypt", "-k", "k"}, true, false, TypeBytes, ""},
        TerminalCase{
            "EncryptFromTtyToFile", {"encrypt", "-k", "k", "-", "out"}, true, false, TypeBytes, ""},
        TerminalCase{
            "DecryptFromTty", {"decrypt", "-k", "k", "-", "out"}, true, false, TypeCipherText, ""},
        TerminalCase{"DecryptToTty", {"decrypt", "-k", "k", "cipher"}, false, true, WriteBytes, ""},
        TerminalCase{
            "EncryptToTty", {"encrypt", "-k", "k", "-s", "6", "in"}, false, true, "", "6 1 2 0 "},
        TerminalCase{"DecryptToTtyForced",
                     {"decrypt", "-f", "-k", "k", "cipher"},
                     false,
                     true,
                     "",
                     Bytes({80, 30, 40})}),
    [](const auto& row) { return std::string(row.param.name); });

// With --force the bytes typed at the terminal are read up to its end of file.
TEST_F(CliTest, ForcedReadsWhatIsTypedAtATerminal) {
    WriteKey("k", ExampleKey());
    CliRun run({"encrypt", "--force", "-k", "k", "-s", "6", "-", "out"});
    run.standardInputOnTerminal = true;
    // P (80), then Ctrl-D twice: the first ends the line, the second the input.
    run.typed = "P\x04\x04";

    const CliResult result = Run(run);

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Read("out"), "6 1 ");
}

// A writer that opens the FIFO and closes it without writing, started before the
// tool: an empty input, and the header alone.
TEST_F(CliTest, AFifoWhoseWriterWritesNothingIsAnEmptyInput) {
    WriteKey("k", ExampleKey());
    const std::string fifo = PathOf("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC); // waits for a reader
        if (fd >= 0)
            ::close(fd);
    });

    const CliResult result = Run({"encrypt", "-k", "k", "-s", "7", "pipe", "out"});

    // Should the tool never have opened the pipe, the writer still waits for a reader.
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(release);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Read("out"), "7 ");
}

// With no writer the tool waits, as any reader of a pipe does, and Ctrl-C ends the
// wait with nothing left behind.
TEST_F(CliTest, WaitingForAFifosWriterEndsWithCtrlC) {
    WriteKey("k", ExampleKey());
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    CliRun run({"encrypt", "-k", "k", "pipe", "out"});
    bool staged = false;
    run.whileRunning = [&](ProcessId pid) {
        // The output is staged just before the input is opened: from then on the
        // tool is in, or on its way to, the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(staged = IsWritingIntoFolder(pid)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(static_cast<pid_t>(pid), SIGINT);
    };

    const CliResult result = Run(run);

    EXPECT_TRUE(staged);
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"k", "pipe"}));
}

// A key must be a regular file, and the refusal says so.
TEST_F(CliTest, KeyNotARegularFileIsRefusedSayingWhatAKeyIs) {
    Write("in", Bytes({80, 30, 40}));
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    const struct {
        const char* key;
        const char* line;
    } cases[] = {
        {"/dev/null", "zandrel-cli: /dev/null: is a device; a key file must be a regular file\n"},
        {"pipe", "zandrel-cli: pipe: is not a regular file; a key file must be one\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const CliResult result = Run({"encrypt", "-k", c.key, "in", "out"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.line);
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "pipe"}));
}

} // namespace
