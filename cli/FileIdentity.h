#pragma once
#include <optional>
#include <sys/stat.h>

// A file as the file system knows it: two paths (or a path and an open stream)
// name the same file when device and inode agree.
struct FileIdentity {
    dev_t device;
    ino_t inode;

    bool operator==(const FileIdentity&) const = default;
    static FileIdentity Of(const struct stat& status) { return {status.st_dev, status.st_ino}; }
};

// The identity of the file at `path` (symbolic links followed), if there is one.
std::optional<FileIdentity> IdentityOfPath(const char* path);
