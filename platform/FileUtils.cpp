#include "platform/FileUtils.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A path with a NUL in it would silently name a shorter path in every system call.
bool Usable(const QByteArray& path) {
    return !path.isEmpty() && !path.contains('\0');
}

// Holding a file "without sharing": an exclusive advisory lock on our own open
// file description, so any other opener that asks for the same lock is refused,
// in this process or another. Never waits.
bool LockExclusive(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

int OpenLocked(const QByteArray& path, int flags, mode_t mode = 0) {
    if (!Usable(path))
        return INVALID_FILE_HANDLE;
    // Opened without blocking, so a named pipe with no writer cannot hang the
    // window at the open; the handle blocks as usual afterwards.
    int fd;
    do {
        fd = ::open(path.constData(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return INVALID_FILE_HANDLE;
    struct stat info {};
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 || ::fstat(fd, &info) != 0 ||
        S_ISDIR(info.st_mode) || !LockExclusive(fd)) {
        const int saved = errno;
        ::close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : saved;
        return INVALID_FILE_HANDLE;
    }
    return fd;
}

// While a rename or a delete runs, the entry's file is held the way a running
// operation holds its files, so it fails exactly when someone else holds it.
// A symbolic link is moved or removed itself, so its target is not locked; an
// entry we may not open cannot be held by a file of ours and needs no lock.
class EntryGuard {
public:
    explicit EntryGuard(const QByteArray& path) {
        fd_ = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ >= 0 && !LockExclusive(fd_)) {
            held_ = true;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~EntryGuard() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    EntryGuard(const EntryGuard&) = delete;
    EntryGuard& operator=(const EntryGuard&) = delete;
    bool HeldElsewhere() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

bool RenameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // File systems without the exclusive rename: a hard link is never made over
    // an existing name either.
    if (::link(from, to) != 0)
        return false;
    if (::unlink(from) != 0) {
        ::unlink(to);
        return false;
    }
    return true;
}

bool StatOf(const QString& path, struct stat& info) {
    const QByteArray native = FileSystemPath(path);
    return Usable(native) && ::stat(native.constData(), &info) == 0;
}

} // namespace

QByteArray FileSystemPath(const QString& path) {
    return QFile::encodeName(path);
}

bool FileExists(const QString& path) {
    struct stat info {};
    return StatOf(path, info) && !S_ISDIR(info.st_mode);
}

int FileOpen(const QString& path, int mode) {
    const int access = (mode & 0x3) == fmOpenReadWrite ? O_RDWR
                       : (mode & 0x3) == 0x1           ? O_WRONLY
                                                       : O_RDONLY;
    return OpenLocked(FileSystemPath(path), access | O_NOCTTY);
}

int FileCreate(const QString& path) {
    // No O_TRUNC: a file someone else holds must be refused before anything of it
    // is lost, so the emptying waits until the lock is ours.
    const int fd = OpenLocked(FileSystemPath(path), O_RDWR | O_CREAT | O_NOCTTY, 0666);
    if (fd < 0)
        return INVALID_FILE_HANDLE;
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return INVALID_FILE_HANDLE;
    }
    return fd;
}

std::int64_t FileSeek(int handle, std::int64_t offset, int origin) {
    int whence;
    switch (origin) {
    case SEEK_FROM_BEGINNING:
        whence = SEEK_SET;
        break;
    case SEEK_FROM_CURRENT:
        whence = SEEK_CUR;
        break;
    case SEEK_FROM_END:
        whence = SEEK_END;
        break;
    default:
        return -1;
    }
    const off_t position = ::lseek(handle, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t FileRead(int handle, void* buffer, std::int64_t count) {
    if (count < 0)
        return -1;
    // One read returns at most about 2 GiB on Linux; keep going to the end of the
    // file or the count asked for.
    auto* bytes = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(handle, bytes + done, static_cast<size_t>(count - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::int64_t FileWrite(int handle, const void* buffer, std::int64_t count) {
    if (count < 0)
        return -1;
    const auto* bytes = static_cast<const char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(handle, bytes + done, static_cast<size_t>(count - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (put == 0) {
            errno = EIO;
            return -1;
        }
        done += put;
    }
    return done;
}

bool FileClose(int handle) {
    if (handle < 0)
        return false;
    // On Linux the descriptor is gone even when close reports EINTR; never retry.
    return ::close(handle) == 0;
}

bool RenameFile(const QString& from, const QString& to) {
    const QByteArray source = FileSystemPath(from);
    const QByteArray target = FileSystemPath(to);
    if (!Usable(source) || !Usable(target))
        return false;
    const EntryGuard guard(source);
    if (guard.HeldElsewhere()) {
        errno = EBUSY;
        return false;
    }
    return RenameNoReplace(source.constData(), target.constData());
}

bool DeleteFile(const QString& path) {
    const QByteArray native = FileSystemPath(path);
    if (!Usable(native))
        return false;
    // A file nobody may write to is read-only, and a read-only file is not deleted:
    // whoever made an older backup read-only meant to keep it.
    struct stat entry {};
    if (::lstat(native.constData(), &entry) != 0)
        return false;
    if (S_ISREG(entry.st_mode) && (entry.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
    }
    const EntryGuard guard(native);
    if (guard.HeldElsewhere()) {
        errno = EBUSY;
        return false;
    }
    return ::unlink(native.constData()) == 0;
}

bool SameFile(const QString& a, const QString& b) {
    struct stat first {
    }, second{};
    return StatOf(a, first) && StatOf(b, second) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
