#pragma once
// Runs a program as a child process under the conditions a fault test needs: a
// file-size limit (with SIGXFSZ at its default, as a shell leaves it), another user, extra
// environment, and a watch that kills it on a condition, when it runs too long, or when its memory
// grows past a bound.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

struct ChildOptions {
    std::vector<std::string> arguments;   // arguments[0] is the program
    std::vector<std::string> environment; // "NAME=value", added to ours
    std::string workingDirectory;         // empty: ours
    std::optional<rlim_t> fileSizeLimit;
    std::optional<std::pair<uid_t, gid_t>> user; // run as this user and group only
    double timeoutSeconds = 120;
    std::size_t memoryLimitBytes = 0; // 0: no watch
    // Polled while the child runs; when it returns true the child is killed (SIGKILL).
    std::function<bool()> killWhen;
    // When the child stops itself (SIGSTOP, see the fault layer's STOP_AFTER), it is
    // sent this signal and continued: a signal at a known point, with no race.
    int signalWhenStopped = 0;
};

struct ChildResult {
    bool exited = false;
    int exitCode = -1;
    int signal = 0; // the signal that ended it
    bool killedOnCondition = false;
    bool signalledWhenStopped = false;
    bool timedOut = false;
    bool memoryExceeded = false;
    std::string output;
    std::string errors;
    std::string Describe() const; // for failure messages
};

ChildResult RunChild(const ChildOptions& options);

// The unprivileged account for real permission checks, or nothing when we cannot
// switch to it (we are not root, or it does not exist).
std::optional<std::pair<uid_t, gid_t>> UnprivilegedUser();
