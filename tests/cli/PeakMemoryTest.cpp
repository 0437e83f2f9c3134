#include "tests/cli/CliHarness.h"
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Well past the tool's memory limit, so that holding the input (or the output) in
// memory could not pass unseen.
constexpr std::size_t LongStream = std::size_t{640} << 20;
// Still far more than the windows of many threads together, at less cost on a
// machine of few cores.
constexpr std::size_t ShorterStream = std::size_t{256} << 20;
constexpr long PeakLimitKiB = 128 * 1024;

struct PeakRun {
    int exitCode = -1;
    long peakKiB = 0;
};

// Runs zandrel-cli with `head`, then `piece` repeated, into its standard input
// through a pipe until `streamBytes` have gone, its output into /dev/null, and measures the peak
// resident set of the process once it has ended.
PeakRun RunStreaming(const std::vector<std::string>& args, std::size_t streamBytes,
                     const std::string& head, const std::string& piece) {
    std::vector<std::string> strings{ZANDREL_CLI_PATH};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : strings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);

    // A tool that stops reading early shows in its exit status (the harness ignores
    // SIGPIPE).
    auto send = [&](const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(ends[1], bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    bool open = send(head);
    for (std::size_t sent = head.size(); open && sent < streamBytes; sent += piece.size())
        open = send(piece);
    ::close(ends[1]);

    PeakRun run;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.peakKiB = usage.ru_maxrss;
    return run;
}

struct PeakCase {
    const char* name;
    bool encrypt;
    const char* threads; // nullptr for the default
    std::size_t streamBytes;
    // Digits without a single space: no cipher text, known only at its end, which
    // the decoder must reach without holding what it read.
    bool spaceless = false;
};

class CliPeakMemoryTest : public CliTest, public ::testing::WithParamInterface<PeakCase> {};

// The tool streams: however long its input, it never holds more than its windows.
TEST_P(CliPeakMemoryTest, StaysUnderLimit) {
    const PeakCase& row = GetParam();
    WriteKey("k", RandomBytes(231072, 3));
    std::vector<std::string> args{row.encrypt ? "encrypt" : "decrypt", "-k", PathOf("k"), "-", "-"};
    if (row.threads)
        args.insert(args.begin() + 1, {"--threads", row.threads});
    // Plain bytes for encryption; for decryption numbers that stay inside any key of
    // more than one byte.
    std::string piece = RandomBytes(1 << 20, 4);
    std::string head;
    if (!row.encrypt) {
        head = "0 ";
        piece.clear();
        for (int i = 0; i < (1 << 19); ++i)
            piece += "1 ";
    }
    if (row.spaceless) {
        head.clear();
        piece.assign(1 << 20, '7');
    }
    const PeakRun run = RunStreaming(args, row.streamBytes, head, piece);
    EXPECT_EQ(run.exitCode, row.spaceless ? 1 : 0);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(run.peakKiB, PeakLimitKiB) << "peak resident set " << run.peakKiB / 1024 << " MiB";
#else
    // AddressSanitizer's shadow memory, red zones and quarantine of freed blocks grow
    // with every worker's windows: the limit is the plain build's to keep.
#endif
}

INSTANTIATE_TEST_SUITE_P(
    , CliPeakMemoryTest,
    ::testing::Values(PeakCase{"Encrypt", true, nullptr, LongStream},
                      PeakCase{"Decrypt", false, nullptr, LongStream},
                      PeakCase{"EncryptOnManyThreads", true, "64", ShorterStream},
                      PeakCase{"DecryptOnManyThreads", false, "64", LongStream},
                      PeakCase{"DecryptDigitsNoSpace", false, nullptr, ShorterStream, true}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
