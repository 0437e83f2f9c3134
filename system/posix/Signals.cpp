#include "system/Signals.h"
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace zsys {

namespace {

char watchedPath[PATH_MAX];
volatile std::sig_atomic_t watching = 0;

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGPIPE, SIGBUS};

extern "C" void RemoveAndReraise(int signalNumber) {
    if (watching)
        ::unlink(watchedPath);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void InstallCleanupSignals() {
    IgnoreFileSizeSignal();
    struct sigaction action {};
    action.sa_handler = RemoveAndReraise;
    sigemptyset(&action.sa_mask);
    for (int other : CleanupSignals)
        sigaddset(&action.sa_mask, other);
    for (int signalNumber : CleanupSignals) {
        struct sigaction previous {};
        ::sigaction(signalNumber, nullptr, &previous);
        if (previous.sa_handler != SIG_IGN)
            ::sigaction(signalNumber, &action, nullptr);
    }
}

void WatchTemporaryFile(const std::string& path) {
    watching = 0;
    if (path.size() >= sizeof watchedPath)
        return;
    std::memcpy(watchedPath, path.c_str(), path.size() + 1);
    watching = 1;
}

void ForgetTemporaryFile() {
    watching = 0;
}

} // namespace zsys
