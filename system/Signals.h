#pragma once
#include <string>

namespace zsys {

// Interrupts, termination requests, a hang-up, a closed pipe and a bus error remove
// the named temporary file being watched, then end the program the way the signal
// would have. A signal that was ignored at start (nohup) stays ignored. The
// file-size limit's signal is ignored, so that a write past it fails with
// FileTooLarge like any other failed write.
void InstallCleanupSignals();
// The one named temporary file to remove; StagedOutput keeps it up to date.
void WatchTemporaryFile(const std::string& path);
void ForgetTemporaryFile();

} // namespace zsys
