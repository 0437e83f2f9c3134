/*
 * Checks from a recorded log of calls that a file reached the disk in a crash-proof order.
 * ReadCallLog keeps the log's order, so an index in the vector serves as a time, and
 * CheckSyncedIntoPlace matches entries by the device and inode that FileId finds now, after the
 * run.
 */
#include "tests/faults/CallLog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

std::vector<LoggedCall> ReadCallLog(const std::string& logPath) {
    std::vector<LoggedCall> calls;
    std::ifstream in(logPath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        LoggedCall call;
        fields >> call.kind >> call.file;
        // The path takes the rest of the line, so it may contain spaces.
        std::getline(fields >> std::ws, call.path);
        calls.push_back(call);
    }
    return calls;
}

std::string FileId(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return "missing";
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

std::string CheckSyncedIntoPlace(const std::vector<LoggedCall>& log, const std::string& target) {
    // A rename keeps the inode, so calls made under a temporary name still match.
    const std::string file = FileId(target);
    const std::string folder = FileId(std::filesystem::path(target).parent_path().string());
    std::ptrdiff_t synced = -1, named = -1, placed = -1, folderSynced = -1;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const LoggedCall& call = log[i];
        const auto at = static_cast<std::ptrdiff_t>(i);
        if (call.kind == "sync" && call.file == file && synced < 0)
            synced = at;
        // The first name under any path counts here, while `placed` below keeps the last one at
        // `target`.
        if (call.kind == "name" && call.file == file && named < 0)
            named = at;
        if (call.kind == "name" && call.file == file && call.path == target)
            placed = at;
        if (call.kind == "sync" && call.file == folder)
            folderSynced = at;
    }
    std::string problem;
    if (synced < 0)
        problem = "the data of " + target + " was never synced";
    else if (named >= 0 && named < synced)
        problem = "the file got a name before its data was synced";
    else if (folderSynced < std::max(placed, synced))
        problem = "the folder was not synced after the file took its place";
    if (problem.empty())
        return problem;
    std::ostringstream text;
    text << problem << "; " << target << " is " << file << ", its folder " << folder
         << "; the calls:\n";
    for (const LoggedCall& call : log)
        text << "  " << call.kind << " " << call.file << " " << call.path << "\n";
    return text.str();
}
