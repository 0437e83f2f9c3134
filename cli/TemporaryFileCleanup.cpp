/*
 * Keeps one path in static storage, where a signal handler can reach it without allocating, and a
 * flag that says whether it counts. Watching replaces the path; forgetting only clears the flag.
 */
#include "TemporaryFileCleanup.h"
#include <csignal>
#include <cstring>
#include <limits.h>
#include <unistd.h>

namespace {

char watchedPath[PATH_MAX];
volatile std::sig_atomic_t watching = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGBUS, SIGXFSZ};

extern "C" void RemoveAndReraise(int signalNumber) {
    if (watching) {
        ::unlink(watchedPath);
    }
    // The signal stays blocked while its handler runs, so the raised one ends the process once
    // this returns.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

void InstallTemporaryFileCleanup() {
    for (int signalNumber : kSignals) {
        struct sigaction action {};
        action.sa_handler = RemoveAndReraise;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals) {
            sigaddset(&action.sa_mask, other);
        }
        struct sigaction previous {};
        ::sigaction(signalNumber, nullptr, &previous);
        // A signal the caller chose to ignore (nohup, a shell's background job)
        // stays ignored.
        if (previous.sa_handler != SIG_IGN) {
            ::sigaction(signalNumber, &action, nullptr);
        }
    }
}

void WatchTemporaryFile(const std::string& path) {
    // Off during the copy, so that the handler does not unlink a half-written path.
    watching = 0;
    if (path.size() >= sizeof watchedPath) {
        return;
    }
    std::memcpy(watchedPath, path.c_str(), path.size() + 1);
    watching = 1;
}

void ForgetTemporaryFile() {
    watching = 0;
}
