#pragma once
#include <string>

// Removes the one temporary output file of the running operation when the process
// is ended by a signal (Ctrl-C, a closed pipe, a hang-up, a truncated mapped input),
// then lets the signal take its usual course. Ordinary failures remove the file
// themselves; this covers the ways out that skip every destructor.
void InstallTemporaryFileCleanup();
void WatchTemporaryFile(const std::string& path);
void ForgetTemporaryFile();
