#pragma once
#include "system/SystemError.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// File utilities with the class library's semantics, on the system layer. Paths are
// the system layer's byte strings: on Linux the file system's own bytes (what
// QFile::encodeName makes of the text), on Windows always UTF-8, which the system
// layer turns into the UTF-16 of the system's calls. The ANSI code page would lose
// every character outside it.
QByteArray FileSystemPath(const QString& path);
// The inverse: the text of a path the system layer handed back.
QString FromFileSystemPath(const QByteArray& path);

// True for an existing entry that is not a directory.
bool FileExists(const QString& path);

// An access mode or'ed with a sharing mode. Sharing is kept as advisory locks between
// our openers and never waited for. Without a sharing mode a file is opened as with
// fmShareExclusive: held alone, the way a writer holds it. fmShareDenyWrite lets
// other readers in and keeps writers out (a shared lock); fmShareDenyNone takes no lock.
enum : int {
    fmOpenRead = 0x0,
    fmOpenWrite = 0x1,
    fmOpenReadWrite = 0x2,
    fmShareExclusive = 0x10,
    fmShareDenyWrite = 0x20,
    fmShareDenyNone = 0x40,
};
inline constexpr int INVALID_FILE_HANDLE = -1;

// Opens an existing file with the access and sharing mode in `mode`. Fails (-1) when
// another opener's lock conflicts, for a directory, and for a missing file.
int FileOpen(const QString& path, int mode);
// Creates or empties the file, read and write access, not shared. -1 on failure.
// Refuses (without emptying anything) a file another opener holds.
int FileCreate(const QString& path);
// Creates a file that does not exist yet, read and write access, not shared. -1 when
// anything is at the name, a symbolic link included, which is not followed: in a
// folder another user can write to, whatever appeared there is not ours to write to.
int FileCreateNew(const QString& path);

inline constexpr int SEEK_FROM_BEGINNING = 0;
inline constexpr int SEEK_FROM_CURRENT = 1;
inline constexpr int SEEK_FROM_END = 2;
std::int64_t FileSeek(int handle, std::int64_t offset, int origin); // -1 on failure
// Reads up to `count` bytes, fewer only at the end of the file; -1 on failure.
std::int64_t FileRead(int handle, void* buffer, std::int64_t count);
std::int64_t FileWrite(int handle, const void* buffer, std::int64_t count); // all or -1
// All `count` bytes at `offset` of a regular file, or -1; the file's position stays
// (on POSIX). Threads may write one file this way at once, for ranges that do not
// overlap. Its error gives where the failed transfer began as its position.
std::int64_t FileWriteAt(int handle, const void* buffer, std::int64_t count, std::uint64_t offset);
// Cuts or extends the file to `size` bytes; false on failure.
bool FileTruncate(int handle, std::uint64_t size);
bool FileClose(int handle); // false when the close reports an error

// Both fail (false) when the file is held open by a running operation. RenameFile
// never replaces an existing target. DeleteFile also fails for a directory and for a
// read-only file (no write permission bit at all), as the class library's does; a
// symbolic link is removed itself.
bool RenameFile(const QString& from, const QString& to);
bool DeleteFile(const QString& path);

// Why the last call of FileOpen, FileCreate, FileCreateNew, FileSeek, FileRead,
// FileWrite, FileWriteAt, FileTruncate or FileClose on this thread failed, in the system's words,
// as the system keeps its last error for the class library's calls; nothing when it succeeded or
// failed without a system error. FileWrite's error gives the bytes of that call
// that reached the file before the failure as its position.
const std::optional<zsys::SystemError>& LastFileError();

// Same device and inode, after resolving links. False when either does not exist.
bool SameFile(const QString& a, const QString& b);
// Whether the entry at `path`, a link not followed, is the open file `handle`: a file
// we made and may remove, not one that took its name meanwhile.
bool IsOpenFileAt(int handle, const QString& path);
