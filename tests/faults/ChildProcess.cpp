/*
 * Runs a program in a forked child and gathers its output, its end and the reason for any kill.
 * RunChild prepares arguments and environment, forks, and then loops in the parent: it drains both
 * pipes, asks waitpid for news, and checks the kill conditions. The loop ends only once the child
 * is reaped; what is left in the pipes is read after that.
 */
#include "tests/faults/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The second field of statm is the resident size in pages. If the file cannot be read the result
// is 0, which exceeds no bound.
std::size_t ResidentBytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The pointers lead into `strings`, which must outlive them and stay unchanged; the null at the
// end is what execve needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::string ChildResult::Describe() const {
    std::string text =
        exited ? "exit code " + std::to_string(exitCode) : "signal " + std::to_string(signal);
    if (timedOut)
        text += " (killed: ran too long)";
    if (memoryExceeded)
        text += " (killed: memory grew past its bound)";
    if (killedOnCondition)
        text += " (killed on purpose)";
    if (signalledWhenStopped)
        text += " (signalled where it stopped itself)";
    return text + "\nstdout:\n" + output + "\nstderr:\n" + errors;
}

ChildResult RunChild(const ChildOptions& options) {
    // Everything the child needs is prepared before fork: after it, only calls
    // that are safe in a copy of a threaded process.
    std::vector<std::string> arguments = options.arguments;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    for (const auto& extra : options.environment) {
        // The name keeps its '=', so "A=1" replaces "A=0" but leaves "AB=0" alone.
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
        environment.push_back(extra);
    }
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);

    // Close-on-exec drops the original pipe ends in the new program, while the copies dup2 makes
    // on 1 and 2 stay open. The parent closes its own write ends after the fork, as otherwise it
    // would never see the end of the output.
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        const int input = ::open("/dev/null", O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        // Exit code 126 stands for a failed setup step and 127 for a failed execve. A relative
        // program path is resolved after this change of folder.
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
            ::_exit(126);
        // A signal whose default leaves a core (SIGQUIT) must leave none here.
        const struct rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (options.fileSizeLimit) {
            // As a user's shell leaves it: the limit's signal ends a program that
            // does not ignore it itself.
            ::signal(SIGXFSZ, SIG_DFL);
            // Soft and hard limit are equal, so an unprivileged child cannot raise its own limit
            // again.
            const struct rlimit limit { *options.fileSizeLimit, *options.fileSizeLimit };
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(126);
        }
        if (options.user) {
            // Groups go first and the user last: after setuid the process no longer has the right
            // to change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(options.user->second) != 0 ||
                ::setuid(options.user->first) != 0)
                ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.output, &result.errors};
    int open = 2;
    bool killed = false;
    int status = 0;
    bool reaped = false;
    while (!reaped) {
        // The wait of at most 5 ms also sets how often the child's state and the kill conditions
        // are checked while it is silent.
        if (open > 0 && ::poll(fds, 2, 5) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[4096];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    ::close(fds[i].fd);
                    // poll skips negative descriptors, so a closed pipe no longer wakes it.
                    fds[i].fd = -1;
                    --open;
                }
            }
        } else if (open == 0) {
            ::usleep(2000);
        }
        // WNOHANG keeps the loop draining the pipes, since a child blocked on a full pipe would
        // not end. WUNTRACED also reports a stop, which is not an end.
        const pid_t done = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (done == pid && WIFSTOPPED(status)) {
            // Only the first stop is answered with the signal; at later ones the child is just
            // continued.
            if (options.signalWhenStopped != 0 && !result.signalledWhenStopped) {
                result.signalledWhenStopped = true;
                ::kill(pid, options.signalWhenStopped);
            }
            ::kill(pid, SIGCONT);
            continue;
        }
        if (done == pid) {
            reaped = true;
            break;
        }
        // Once killed, the child is only waited for, so the first reason found is the one
        // reported.
        if (killed)
            continue;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (options.killWhen && options.killWhen())
            result.killedOnCondition = killed = true;
        else if (elapsed > options.timeoutSeconds)
            result.timedOut = killed = true;
        else if (options.memoryLimitBytes != 0 && ResidentBytes(pid) > options.memoryLimitBytes)
            result.memoryExceeded = killed = true;
        if (killed)
            ::kill(pid, SIGKILL);
    }
    // Whatever the child still had in its pipes.
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0)
            continue;
        // The loop reads at most 4096 bytes per pipe and turn. A child that writes 10000 bytes and
        // ends at once may be reaped after the first read, leaving 5904 for here.
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fds[i].fd, buffer, sizeof buffer)) > 0)
            sinks[i]->append(buffer, static_cast<std::size_t>(got));
        ::close(fds[i].fd);
    }
    result.exited = WIFEXITED(status);
    // -1 marks a child that did not exit by itself, as 0 would look like success.
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

std::optional<std::pair<uid_t, gid_t>> UnprivilegedUser() {
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return std::nullopt;
    return std::make_pair(nobody->pw_uid, nobody->pw_gid);
}
