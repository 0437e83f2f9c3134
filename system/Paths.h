#pragma once
#include "system/File.h"
#include <optional>
#include <string>

namespace zsys {

// What a directory entry is, without opening it.
struct EntryStatus {
    FileKind kind = FileKind::Other;
    FileIdentity identity;
    bool symbolicLink = false; // when asked not to follow links
    bool writable = false;     // any write permission bit is set
};

enum class Links { Follow, DoNotFollow };

// Nothing when there is no such entry (or it cannot be examined).
std::optional<EntryStatus> StatusOf(const std::string& path, Links links = Links::Follow);

// Whether a running operation (any lock, shared or exclusive) holds the entry's file.
// A symbolic link is not followed; an entry we may not open cannot be ours to hold.
bool HeldByAnOperation(const std::string& path);

// Renames `from` to `to`, never replacing an existing `to` (AlreadyExists). Works on
// file systems without an exclusive rename through a hard link.
void RenameNoReplace(const std::string& from, const std::string& to);
void RemoveEntry(const std::string& path);

// The folder and the last component of a path: "a/b" gives "a" and "b", "b" gives
// "." and "b", "/b" gives "/" and "b".
std::string FolderOf(const std::string& path);
std::string LastComponent(const std::string& path);

// Writes the folder's entries out to the disk, so that a file just created, renamed
// or linked into it keeps its name after a crash. Best effort: by then the file
// itself is on the disk, and a folder that cannot be synced leaves nothing to undo.
void SyncFolder(const std::string& folder);

} // namespace zsys
