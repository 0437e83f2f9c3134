#pragma once
#include <functional>
#include <string>

namespace zsys {

// Every signal that would end the program and can be caught (interrupts,
// termination requests, a hang-up, a closed pipe, timers, the user signals, the
// real-time ones, and crashes such as SIGSEGV, SIGBUS and SIGABRT) removes the named
// temporary file being watched, then ends the program the way the signal would have.
// Only SIGKILL, a loss of power, or a crash inside that handler itself can leave the
// file behind. A signal that was ignored at start (nohup) stays ignored. The
// file-size limit's signal is ignored, so that a write past it fails with
// FileTooLarge like any other failed write. On Windows, console control events
// (Ctrl-C, Ctrl-Break, closing the console) stand for the signals, and there is no
// file-size limit to ignore.
void InstallCleanupSignals();
// From now on a write past the file-size limit fails with FileTooLarge like any
// other failed write instead of ending the program. Creating a file for writing
// (File::Create, StagedOutput) does this itself, so both programs report the failure.
void IgnoreFileSizeSignal();
// The one named temporary file to remove; StagedOutput keeps it up to date.
void WatchTemporaryFile(const std::string& path);
void ForgetTemporaryFile();
// Runs `step` with every signal held back, so that a name it makes and watches is
// watched before any signal can end the program: one that arrives meanwhile is
// delivered as soon as the step is over. On Windows a console control event that
// comes meanwhile waits on its own thread until the step is over.
void WithSignalsHeld(const std::function<void()>& step);

} // namespace zsys
