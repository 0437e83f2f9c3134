#include "system/Signals.h"
#include "system/win32/Text.h"
#include <atomic>
#include <cstring>
#include <mutex>
#include <windows.h>

// Windows has no signals to catch. What stands for an interrupt or a termination
// request is a console control event (Ctrl-C, Ctrl-Break, the console closing, the
// user logging off), delivered on a thread of its own; its handler removes the
// watched file and ends the process with the status a console gives an interrupted
// program (STATUS_CONTROL_C_EXIT), never one that could pass for success. Nothing
// runs when a process is ended by TerminateProcess (taskkill /f): the staged output
// guards against that itself (see StagedOutput). There is no file-size limit signal.

namespace zsys {

namespace {

wchar_t watchedPath[32768];
std::atomic<bool> watching{false};
// Held while a name is made and watched: a control event in that step waits for it.
std::mutex naming;

BOOL WINAPI RemoveWatchedFile(DWORD) {
    const std::lock_guard<std::mutex> named(naming);
    if (watching.exchange(false))
        ::DeleteFileW(watchedPath);
    // At once, from this thread: the main thread may be in the middle of a write,
    // and the default handler's exit status is not the same on every system (wine
    // ends with 0).
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
}

} // namespace

void IgnoreFileSizeSignal() {}

void InstallCleanupSignals() {
    ::SetConsoleCtrlHandler(RemoveWatchedFile, TRUE);
}

void WatchTemporaryFile(const std::string& path) {
    watching = false;
    const std::wstring wide = win32::Widen(path);
    if (wide.size() >= sizeof watchedPath / sizeof watchedPath[0])
        return;
    std::memcpy(watchedPath, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    watching = true;
}

void ForgetTemporaryFile() {
    watching = false;
}

void WithSignalsHeld(const std::function<void()>& step) {
    const std::lock_guard<std::mutex> held(naming);
    step();
}

} // namespace zsys
