/*
 * Wraps the system layer's throwing File in plain functions that give back an int handle, a count
 * or a bool. A handle starts in FileOpen, FileCreate or FileCreateNew, is lent to a temporary File
 * for each seek, read, write or truncation, and ends in FileClose. Trying turns a thrown
 * SystemError into -1 or false and keeps it per thread for LastFileError, while Refused turns down
 * bad arguments and clears that record. Paths pass through FileSystemPath before they reach the
 * system layer.
 */
#include "platform/FileUtils.h"

#include "system/File.h"
#include "system/Paths.h"

#include <QFile>
#include <span>

namespace {

// The handles these functions hand out are the system layer's own, lent to a File
// for each call.
zsys::File Lent(int handle) {
    return zsys::File::Borrow(handle, {});
}

// Release makes the File give up the handle, so from here the caller owns it and must end it with
// FileClose.
int HandOut(zsys::File file) {
    return static_cast<int>(file.Release());
}

// Tests the sharing bits from loosest to strictest, so fmShareDenyNone wins if both are set.
// fmShareExclusive is never tested: 0x10 and a mode without sharing bits both fall through to
// Exclusive, while fmOpenRead | fmShareDenyWrite (0x20) gives Shared.
zsys::Lock LockOf(int mode) {
    if (mode & fmShareDenyNone)
        return zsys::Lock::None;
    if (mode & fmShareDenyWrite)
        return zsys::Lock::Shared;
    return zsys::Lock::Exclusive;
}

// One per thread, so threads writing at once through FileWriteAt do not overwrite each other's
// reason.
thread_local std::optional<zsys::SystemError> lastError;

// Runs a system call of ours; its failure is the false or -1 of the class library,
// and LastFileError keeps the reason.
template <typename Call, typename Result> Result Trying(Call&& call, Result failed) {
    // Cleared before the call, so a success leaves no reason from an earlier failure behind.
    lastError.reset();
    try {
        return call();
    } catch (const zsys::SystemError& error) {
        // Only SystemError is caught; other exceptions, such as std::bad_alloc, pass through to
        // the caller.
        lastError = error;
        return failed;
    }
}

// A call refused before it reached the system: no system error to keep.
template <typename Result> Result Refused(Result failed) {
    lastError.reset();
    return failed;
}

} // namespace

QByteArray FileSystemPath(const QString& path) {
#ifdef _WIN32
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

// Must decode exactly what FileSystemPath encodes on the same platform, so change the two
// together.
QString FromFileSystemPath(const QByteArray& path) {
#ifdef _WIN32
    return QString::fromUtf8(path);
#else
    return QFile::decodeName(path);
#endif
}

bool FileExists(const QString& path) {
    const auto status = zsys::StatusOf(FileSystemPath(path).toStdString());
    return status && status->kind != zsys::FileKind::Directory;
}

int FileOpen(const QString& path, int mode) {
    // The access mode is the low two bits alone; 0 and the undefined value 3 both give Read.
    const zsys::Access access = (mode & 0x3) == fmOpenReadWrite ? zsys::Access::ReadWrite
                                : (mode & 0x3) == fmOpenWrite   ? zsys::Access::Write
                                                                : zsys::Access::Read;
    return Trying(
        [&] {
            zsys::File file =
                zsys::File::Open(FileSystemPath(path).toStdString(), access, LockOf(mode));
            file.SetBlocking();
            return HandOut(std::move(file));
        },
        INVALID_FILE_HANDLE);
}

namespace {

using Creation = zsys::File (*)(const std::string&, zsys::Lock, std::optional<unsigned>);

// FileCreate and FileCreateNew differ only in the function passed as `create`; both take the
// exclusive lock, as neither has a sharing mode to offer.
int Created(const QString& path, Creation create) {
    return Trying(
        [&] {
            return HandOut(
                create(FileSystemPath(path).toStdString(), zsys::Lock::Exclusive, std::nullopt));
        },
        INVALID_FILE_HANDLE);
}

} // namespace

int FileCreate(const QString& path) {
    return Created(path, zsys::File::Create);
}

int FileCreateNew(const QString& path) {
    return Created(path, zsys::File::CreateNew);
}

std::int64_t FileSeek(int handle, std::int64_t offset, int origin) {
    // Checked first, because the selection below would treat every unknown origin as the end of
    // the file.
    if (origin < SEEK_FROM_BEGINNING || origin > SEEK_FROM_END)
        return Refused(std::int64_t{-1});
    const zsys::SeekFrom from = origin == SEEK_FROM_BEGINNING ? zsys::SeekFrom::Begin
                                : origin == SEEK_FROM_CURRENT ? zsys::SeekFrom::Current
                                                              : zsys::SeekFrom::End;
    return Trying([&] { return static_cast<std::int64_t>(Lent(handle).Seek(offset, from)); },
                  std::int64_t{-1});
}

std::int64_t FileRead(int handle, void* buffer, std::int64_t count) {
    // A negative count would become a huge size in the cast to std::size_t; 0 is let through.
    if (count < 0)
        return Refused(std::int64_t{-1});
    return Trying(
        [&] {
            return static_cast<std::int64_t>(
                Lent(handle).Read(buffer, static_cast<std::size_t>(count)));
        },
        std::int64_t{-1});
}

std::int64_t FileWrite(int handle, const void* buffer, std::int64_t count) {
    if (count < 0)
        return Refused(std::int64_t{-1});
    return Trying(
        [&] {
            Lent(handle).Write(buffer, static_cast<std::size_t>(count));
            // Write reports a failure by throwing, so reaching this line means the whole count was
            // written.
            return count;
        },
        std::int64_t{-1});
}

std::int64_t FileWriteAt(int handle, const void* buffer, std::int64_t count, std::uint64_t offset) {
    if (count < 0)
        return Refused(std::int64_t{-1});
    return Trying(
        [&] {
            Lent(handle).WriteAt(std::span(static_cast<const std::uint8_t*>(buffer),
                                           static_cast<std::size_t>(count)),
                                 offset);
            return count;
        },
        std::int64_t{-1});
}

bool FileTruncate(int handle, std::uint64_t size) {
    return Trying(
        [&] {
            Lent(handle).Truncate(size);
            return true;
        },
        false);
}

bool FileClose(int handle) {
    if (handle < 0)
        return Refused(false);
    return Trying(
        [&] {
            // Adopt takes the ownership HandOut gave away. Closing explicitly lets an error reach
            // Trying and come back as false. The handle must not be used afterwards: the system
            // may give its number to another file.
            zsys::File::Adopt(handle, {}).Close();
            return true;
        },
        false);
}

bool RenameFile(const QString& from, const QString& to) {
    const std::string source = FileSystemPath(from).toStdString();
    // While the rename runs, the entry's file is held the way a running operation
    // holds its files, so it fails exactly when someone else holds it.
    if (zsys::HeldByAnOperation(source))
        return false;
    return Trying(
        [&] {
            zsys::RenameNoReplace(source, FileSystemPath(to).toStdString());
            return true;
        },
        false);
}

bool DeleteFile(const QString& path) {
    const std::string native = FileSystemPath(path).toStdString();
    // The entry itself is examined, not a link's target, so a link to a directory or to a
    // read-only file can still be removed.
    const auto entry = zsys::StatusOf(native, zsys::Links::DoNotFollow);
    if (!entry || entry->kind == zsys::FileKind::Directory)
        return false;
    // A file nobody may write to is read-only, and a read-only file is not deleted:
    // whoever made an older backup read-only meant to keep it.
    if (entry->kind == zsys::FileKind::Regular && !entry->symbolicLink && !entry->writable)
        return false;
    if (zsys::HeldByAnOperation(native))
        return false;
    return Trying(
        [&] {
            zsys::RemoveEntry(native);
            return true;
        },
        false);
}

// The reference is to the calling thread's own record, which the next call through Trying or
// Refused changes; copy it to keep it.
const std::optional<zsys::SystemError>& LastFileError() {
    return lastError;
}

// Compares identities, not spellings, so two hard links to one file count as the same.
bool SameFile(const QString& a, const QString& b) {
    const auto first = zsys::StatusOf(FileSystemPath(a).toStdString());
    const auto second = zsys::StatusOf(FileSystemPath(b).toStdString());
    return first && second && first->identity == second->identity;
}

bool IsOpenFileAt(int handle, const QString& path) {
    if (handle < 0)
        return false;
    const auto entry = zsys::StatusOf(FileSystemPath(path).toStdString(), zsys::Links::DoNotFollow);
    // A missing entry gives false before the handle is asked. Going through Trying also resets the
    // record, so read LastFileError before calling this.
    return Trying([&] { return entry && entry->identity == Lent(handle).Identity(); }, false);
}
