#pragma once
#include <string>

// Removes the one named temporary output file of the running operation when the
// process is ended by a signal (Ctrl-C, a closed pipe, a hang-up, a file-size limit),
// then lets the signal take its usual course. Ordinary failures remove the file
// themselves; this covers the ways out that skip every destructor. (An output
// staged without a name, where the file system allows it, needs none of this and
// survives no way out, SIGKILL included.)
void InstallTemporaryFileCleanup();
void WatchTemporaryFile(const std::string& path);
void ForgetTemporaryFile();
