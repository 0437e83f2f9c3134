// Starting the tool on POSIX: posix_spawn with its standard streams redirected.
#include "tests/cli/CliHarness.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// A pipe may take only part of the bytes, so each round goes on from done. An interrupted call has
// written nothing and is simply repeated.
void WriteAllTo(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the tool stopped reading; its exit status tells the rest
        done += static_cast<std::size_t>(n);
    }
}

// A file that cannot be opened, as when the process is gone, gives an empty string, which the
// callers take as an answer and not as an error.
std::string SlurpProcFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until the process has ended (not yet reaped) or one of its threads waits in
// poll, which is where the tool waits for a stream that is not ready.
void WaitUntilPollingOrEnded(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string stat = SlurpProcFile(process + "/stat");
        // The program's name stands in parentheses and may itself contain one, so the last is
        // sought. The state letter follows it: "12 (tool) Z" is a process that has ended and
        // awaits waitpid. An empty text has no parenthesis and counts as ended too.
        const std::size_t name = stat.rfind(')');
        if (name == std::string::npos || stat.compare(name, 3, ") Z") == 0)
            return;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(process + "/task", error)) {
            // The file begins with the number of the system call the thread is blocked in. A
            // thread that is not blocked shows the word "running", which strtol turns into 0.
            const long call =
                std::strtol(SlurpProcFile(task.path() / "syscall").c_str(), nullptr, 10);
#ifdef SYS_poll
            // Some architectures, such as arm64, have no poll call and define only ppoll.
            if (call == SYS_poll)
                return;
#endif
            if (call == SYS_ppoll)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the tool neither waited nor ended within a minute";
}

// The flag belongs to the open file description, not to the descriptor, so the tool meets it
// through its duplicate. The flags already set are kept.
void SetNonBlocking(int fd) {
    EXPECT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

} // namespace

CliResult CliTest::Launch(const CliRun& run, const std::string& outPath,
                          const std::string& errPath) {
    // A tool that stops reading early must not end the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> argv_strings{ZANDREL_CLI_PATH};
    argv_strings.insert(argv_strings.end(), run.args.begin(), run.args.end());
    // These pointers refer to the strings in argv_strings, which must not change or go away before
    // the tool is started. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : argv_strings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the new process in the order they are added. This one makes the working
    // folder current, so the bare names in the arguments resolve there.
    posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());

    int master = -1;
    std::string terminal;
    if (run.standardErrorOnTerminal || run.standardInputOnTerminal ||
        run.standardOutputOnTerminal) {
        // O_NOCTTY keeps the terminal from becoming the test program's controlling one, and
        // O_CLOEXEC keeps the master side out of the tool.
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master, 0);
        EXPECT_EQ(::grantpt(master), 0);
        EXPECT_EQ(::unlockpt(master), 0);
        terminal = ::ptsname(master);
    }

    int inPipe[2] = {-1, -1};
    if (run.standardInputOnTerminal) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminal.c_str(),
                                         O_RDWR | O_NOCTTY, 0);
    } else if (run.standardInput) {
        // Both ends close when the tool starts; only the duplicate made as its standard input
        // stays open. If the tool inherited the write end, it would keep its own input from ever
        // ending.
        EXPECT_EQ(::pipe2(inPipe, O_CLOEXEC), 0);
        if (run.nonBlockingStreams)
            SetNonBlocking(inPipe[0]);
        posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // Without O_CREAT a missing output file makes the start fail, and O_APPEND leaves what the
    // file already holds in place.
    int outFlags =
        run.standardOutputFile.empty() ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY | O_APPEND;
    int outPipe[2] = {-1, -1};
    if (run.standardOutputClosed) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else if (run.nonBlockingStreams) {
        EXPECT_EQ(::pipe2(outPipe, O_CLOEXEC), 0);
        // Only the tool's end is non-blocking; the test's own reads below still block until there
        // is something to read.
        SetNonBlocking(outPipe[1]);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    } else if (run.standardOutputOnTerminal)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, terminal.c_str(),
                                         O_RDWR | O_NOCTTY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), outFlags, 0644);

    if (run.standardErrorOnTerminal) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, terminal.c_str(),
                                         O_RDWR | O_NOCTTY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }

    pid_t pid = -1;
    // posix_spawn returns the error number itself, so 0 is success and errno is not consulted.
    int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << argv[0];
    if (!run.typed.empty())
        WriteAllTo(master, run.typed);
    if (run.standardInput && !run.standardInputOnTerminal) {
        ::close(inPipe[0]);
        if (run.nonBlockingStreams)
            WaitUntilPollingOrEnded(pid);
        // The write end stays open after this, so the tool has the bytes but no end of input yet.
        WriteAllTo(inPipe[1], *run.standardInput);
    }
    if (run.whileRunning)
        run.whileRunning(pid);
    // Closing the last write end is what ends the tool's input. Done before whileRunning, it would
    // let the tool finish under the callback.
    if (run.standardInput && !run.standardInputOnTerminal)
        ::close(inPipe[1]);

    CliResult result;
    // The test's copy of the write end has to go first, or the read below would never return 0
    // once the tool has ended.
    if (outPipe[0] >= 0) {
        ::close(outPipe[1]);
        // Nothing is read until the tool waits or ends, so output larger than the pipe's capacity
        // really fills it.
        WaitUntilPollingOrEnded(pid);
        char buffer[4096];
        for (ssize_t n; (n = ::read(outPipe[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0)
                result.out.append(buffer, static_cast<std::size_t>(n));
            else if (errno != EINTR)
                break;
        }
        ::close(outPipe[0]);
    }
    int status = 0;
    // A signal may interrupt the wait, which is then repeated. The process is reaped only here, so
    // its number stays valid for the polling and the callback above.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    if (master >= 0) {
        // The tool has exited and closed the terminal; what it wrote is still
        // waiting on the master side, and reading past it reports EIO.
        char buffer[4096];
        std::string& shown = run.standardErrorOnTerminal ? result.err : result.out;
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, static_cast<std::size_t>(n));
        ::close(master);
    }
    return result;
}

void CliTest::Kill(ProcessId pid) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// Each entry in the fd folder is a link to what the descriptor has open. A file without a name
// still shows a path inside its folder, so staged output is found in either state.
bool CliTest::IsWritingIntoFolder(ProcessId pid) const {
    const std::string process = "/proc/" + std::to_string(pid);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", error)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(entry.path(), linkError);
        // The added slash keeps a neighbouring folder whose name merely begins the same way from
        // matching.
        if (linkError || !target.starts_with(work_ + "/"))
            continue;
        // The descriptor's open flags, in octal; the input is open for reading only.
        const std::string info =
            SlurpProcFile(process + "/fdinfo/" + entry.path().filename().string());
        const std::size_t at = info.find("flags:");
        // The number starts after the 6 characters of "flags:", and strtoul skips the blank before
        // it. The mask leaves the access mode alone: 0100001 gives 1, which is O_WRONLY, so the
        // file counts as being written.
        if (at != std::string::npos &&
            (std::strtoul(info.c_str() + at + 6, nullptr, 8) & O_ACCMODE) != O_RDONLY)
            return true;
    }
    return false;
}

unsigned CliTest::ModeOf(const std::string& name) const {
    struct stat status {};
    ::stat(PathOf(name).c_str(), &status);
    // The mask drops the file type and keeps the permissions with the set-user, set-group and
    // sticky bits.
    return status.st_mode & 07777;
}
