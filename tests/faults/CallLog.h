#pragma once
// The fault layer's log of syncs and names (ZANDREL_FAULT_LOG), read back, and the
// order a file must reach the disk in: its data synced before it has its name, and
// its folder synced after.
#include <string>
#include <vector>

struct LoggedCall {
    std::string kind; // "sync", "name", "failed"
    std::string file; // "<device>:<inode>", or the call for "failed"
    std::string path;
};

std::vector<LoggedCall> ReadCallLog(const std::string& logPath);
// "<device>:<inode>" of what `path` names now.
std::string FileId(const std::string& path);
// Empty when `target`'s data was synced before the file got its first name, and
// its folder after the file took the name `target` (or, for a file created under
// that name, after the data); else what went wrong, with the log.
std::string CheckSyncedIntoPlace(const std::vector<LoggedCall>& log, const std::string& target);
