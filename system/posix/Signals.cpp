#include "system/Signals.h"
#include <climits>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace zsys {

namespace {

char watchedPath[PATH_MAX];
volatile std::sig_atomic_t watching = 0;

// Every signal whose default action ends the process, but SIGKILL and SIGSTOP,
// which cannot be caught, and SIGXFSZ, which is ignored (see IgnoreFileSizeSignal).
// The real-time signals end it too and are added in InstallCleanupSignals.
constexpr int CleanupSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// A crash from a stack overflow can only be handled on a stack of its own.
alignas(16) char alternateStack[64 * 1024];

// Runs for crashes too (SIGSEGV, SIGBUS, SIGABRT...), so it does only what is safe in
// any state: unlink, resetting the action and raising are async-signal-safe. The
// signal stays blocked while the handler runs, so the raised one is delivered with
// its default action (a core where the limit allows one) as soon as the handler
// returns; a fault that is not raised again by that re-runs and ends the same way.
extern "C" void RemoveAndReraise(int signalNumber) {
    if (watching)
        ::unlink(watchedPath);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signalNumber, &defaultAction, nullptr);
    ::raise(signalNumber);
}

void CatchUnlessIgnored(int signalNumber, const struct sigaction& action) {
    struct sigaction previous {};
    if (::sigaction(signalNumber, nullptr, &previous) != 0)
        return;
    if (previous.sa_handler != SIG_IGN)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void InstallCleanupSignals() {
    IgnoreFileSizeSignal();
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = RemoveAndReraise;
    action.sa_flags = SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (int signalNumber : CleanupSignals)
        CatchUnlessIgnored(signalNumber, action);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        CatchUnlessIgnored(signalNumber, action);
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

void WithSignalsHeld(const std::function<void()>& step) {
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    try {
        step();
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

} // namespace zsys
