#pragma once
#include <string>

namespace zsys {

// Interrupts, termination requests, a hang-up, a closed pipe and a bus error remove
// the named temporary file being watched, then end the program the way the signal
// would have. A signal that was ignored at start (nohup) stays ignored. The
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

} // namespace zsys
