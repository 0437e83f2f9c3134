/*
 * Translates errno values and stat modes into the layer's own kinds, and raises the former as
 * SystemError.
 */
#include "system/posix/Errno.h"
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zsys::posix {

ErrorKind KindOf(int error) {
    switch (error) {
    case ENOENT:
        return ErrorKind::NotFound;
    case EEXIST:
        return ErrorKind::AlreadyExists;
    case EACCES:
    case EPERM:
        return ErrorKind::AccessDenied;
    // flock with LOCK_NB reports EWOULDBLOCK when another opener holds the lock.
    case EWOULDBLOCK:
    case EBUSY:
        return ErrorKind::InUse;
    case EISDIR:
        return ErrorKind::IsDirectory;
    case ENOSPC:
    case EDQUOT:
        return ErrorKind::NoSpace;
    case EFBIG:
        return ErrorKind::FileTooLarge;
    case ENOMEM:
        return ErrorKind::OutOfMemory;
    // Only the kind becomes general here; Raise still gives the number's own strerror text.
    default:
        return ErrorKind::Other;
    }
}

FileKind KindOfMode(unsigned mode) {
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    // Sockets end here, and symbolic links when the mode was taken without following them.
    return FileKind::Other;
}

// `error` is a copy, so calls made while building the exception cannot alter it through errno.
void Raise(int error, const std::string& file, std::optional<std::uint64_t> position) {
    throw SystemError(KindOf(error), file, std::strerror(error), position);
}

} // namespace zsys::posix
