// How many threads a run really has for --threads, and standard input that
// another program has read part-way before the tool starts.
#include "tests/cli/CliHarness.h"
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

// The bytes still waiting in the pipe that is the process's standard input.
std::optional<int> UnreadInPipe(ProcessId pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/0";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    int unread = -1;
    const bool known = ::ioctl(fd, FIONREAD, &unread) == 0;
    ::close(fd);
    return known ? std::optional<int>(unread) : std::nullopt;
}

std::size_t ThreadsOf(ProcessId pid) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
        ++count;
    return count;
}

} // namespace

// The threads of a run whose input is a pipe that has given some bytes and waits
// for more: the engine then has all its workers.
TEST_F(CliTest, ThreadsAreTheNumberAskedFor) {
    WriteKey("k", RandomBytes(231072, 1));
    const auto threadsWaiting = [&](const char* threads) {
        std::size_t count = 0;
        CliRun run{{"encrypt", "--quiet", "--threads", threads, "-k", "k", "-s", "6", "-",
                    std::string("out") + threads},
                   RandomBytes(1000, 2)};
        run.whileRunning = [&](ProcessId pid) {
            // Reading starts once the workers are there: wait until the pipe is empty.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (UnreadInPipe(pid) != 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(UnreadInPipe(pid), 0) << "the tool never read its input";
            count = ThreadsOf(pid);
        };
        const CliResult result = Run(run);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return count;
    };
    // One thread does all the work itself; more take that many workers of the
    // pool besides it, however many cores there are.
    EXPECT_EQ(threadsWaiting("1"), 1u);
    EXPECT_EQ(threadsWaiting("3"), 1u + 3);
    EXPECT_EQ(threadsWaiting("40"), 1u + 40);
}

// A shell that read the first bytes of a file and hands the rest to the tool: the
// rest is the input, read in turn or at offsets, counted from where it begins.
TEST_F(CliTest, StandardInputReadPartWayIsTheRest) {
    WriteKey("k", RandomBytes(231072, 1));
    const std::string plain = RandomBytes(300000, 2);
    Write("in", plain);
    for (const char* threads : {"1", "3"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        std::filesystem::remove(PathOf("out"));
        const std::string command = "cd '" + PathOf("") +
                                    "' && { dd bs=100 count=1 of=/dev/null 2>/dev/null; '" +
                                    ZANDREL_CLI_PATH + "' encrypt --quiet --threads " + threads +
                                    " -k k -s 6 - out; } < in";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const CliResult decrypted = Run({"decrypt", "-k", "k", "out", "-"});
        ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
        EXPECT_TRUE(decrypted.out == plain.substr(100)) << decrypted.out.size() << " bytes";
    }
}
