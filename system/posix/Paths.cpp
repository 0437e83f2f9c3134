/*
 * Looks up, locks, renames and removes directory entries through POSIX calls. StatusOf and
 * HeldByAnOperation answer a failure with an empty or false result, while RenameNoReplace and
 * RemoveEntry raise it. FolderOf and LastComponent only cut the string and never look at the disk.
 */
#include "system/Paths.h"
#include "system/UsablePath.h"
#include "system/posix/Errno.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zsys {

std::optional<EntryStatus> StatusOf(const std::string& path, Links links) {
    struct stat status {};
    if (!IsUsablePath(path))
        return std::nullopt;
    const int result =
        links == Links::Follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result != 0)
        return std::nullopt;
    EntryStatus entry;
    entry.kind = posix::KindOfMode(status.st_mode);
    entry.identity = {static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
    entry.symbolicLink = S_ISLNK(status.st_mode);
    // True if any write bit is set, so 0444 gives false; it does not tell whether this process may
    // write.
    entry.writable = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return entry;
}

bool HeldByAnOperation(const std::string& path) {
    if (!IsUsablePath(path))
        return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    // Only EWOULDBLOCK means that someone else has the lock. A lock gained by this probe goes with
    // the close.
    const bool held = result != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void RenameNoReplace(const std::string& from, const std::string& to) {
    RequireUsablePath(from);
    RequireUsablePath(to);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        posix::Raise(errno, from);
    // File systems without the exclusive rename: a hard link is never made over an
    // existing name either.
    if (::link(from.c_str(), to.c_str()) != 0)
        posix::Raise(errno, from);
    // Both names exist by now. If the old one cannot go, the new one is taken back, and the first
    // error is kept because that unlink may change errno.
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        posix::Raise(error, from);
    }
}

void RemoveEntry(const std::string& path) {
    RequireUsablePath(path);
    if (::unlink(path.c_str()) != 0)
        posix::Raise(errno, path);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is passed over in silence.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace zsys
