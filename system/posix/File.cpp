#include "system/File.h"
#include "system/Signals.h"
#include "system/UsablePath.h"
#include "system/posix/Errno.h"
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zsys {

namespace {

using posix::KindOfMode;
using posix::Raise;

// Which standard streams were closed when the program started (bit per number).
int closedAtStart = 0;

int Fd(File::Native handle) {
    return static_cast<int>(handle);
}

void TakeLock(int fd, Lock lock, const std::string& name) {
    if (lock == Lock::None)
        return;
    const int operation = (lock == Lock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    while (::flock(fd, operation) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            throw SystemError(ErrorKind::InUse, name, "is in use by another operation");
        Raise(errno, name);
    }
}

void SetNonBlocking(int fd, bool on, const std::string& name) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0)
        Raise(errno, name);
}

// A descriptor someone else made non-blocking (a shell, the program that handed us
// its pipe) reports EAGAIN where a blocking one would wait: wait here instead, as
// long as it takes, like any reader or writer of a pipe.
void WaitUntilReady(int fd, short events, const std::string& name) {
    pollfd ready{fd, events, 0};
    while (::poll(&ready, 1, -1) < 0) {
        if (errno != EINTR)
            Raise(errno, name);
    }
}

struct stat StatusOfOpen(int fd, const std::string& name) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        Raise(errno, name);
    return status;
}

// Opened for reading without blocking unless `waitForWriter`, so a named pipe with no
// writer cannot hang the open; a file that is no pipe blocks as usual afterwards. A
// writer waits for a pipe's reader as any writer would.
File::Native OpenChecked(const std::string& path, int flags, unsigned mode, Lock lock,
                         bool waitForWriter = false) {
    RequireUsablePath(path);
    int fd;
    do {
        const int wait = (flags & O_ACCMODE) == O_WRONLY || waitForWriter ? 0 : O_NONBLOCK;
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | wait, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        Raise(errno, path);
    try {
        const struct stat status = StatusOfOpen(fd, path);
        if (S_ISDIR(status.st_mode))
            throw SystemError(ErrorKind::IsDirectory, path, "is a directory");
        if (!S_ISFIFO(status.st_mode))
            SetNonBlocking(fd, false, path);
        TakeLock(fd, lock, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

} // namespace

void File::CloseNative(Native handle) noexcept {
    ::close(Fd(handle));
}

File File::Open(const std::string& path, Access access, Lock lock) {
    const int flags = access == Access::Read    ? O_RDONLY
                      : access == Access::Write ? O_WRONLY
                                                : O_RDWR;
    return File(OpenChecked(path, flags, 0, lock), path, true);
}

File File::OpenPipeForReading(const std::string& path, Lock lock) {
    return File(OpenChecked(path, O_RDONLY, 0, lock, true), path, true);
}

File File::Create(const std::string& path, Lock lock, std::optional<unsigned> permissions) {
    IgnoreFileSizeSignal();
    // No O_TRUNC: the emptying waits until the lock is ours.
    File file(OpenChecked(path, O_RDWR | O_CREAT, permissions.value_or(0666), lock), path, true);
    if (permissions)
        file.SetPermissions(*permissions);
    // Only a file that holds something is emptied: ext4 takes the emptying of a
    // file for a replacement of its contents, and then writes the new ones out to
    // the disk as it closes, which for a large output costs seconds.
    if (file.Size() > 0)
        file.Truncate(0);
    return file;
}

File File::CreateNew(const std::string& path, Lock lock, std::optional<unsigned> permissions) {
    IgnoreFileSizeSignal();
    // O_EXCL makes the creation fail on any existing entry and never follows a link
    // there; O_NOFOLLOW says the same for systems that would.
    File file(
        OpenChecked(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, permissions.value_or(0666), lock),
        path, true);
    // The mode given to open is cut by the umask; a key file's 0600 is kept as is.
    if (permissions)
        file.SetPermissions(*permissions);
    return file;
}

File File::StandardInput(std::string name) {
    if (closedAtStart & 1)
        throw SystemError(ErrorKind::StreamClosed, name, "is closed");
    return File(STDIN_FILENO, std::move(name), false);
}

File File::StandardOutput(std::string name) {
    if (closedAtStart & 2)
        throw SystemError(ErrorKind::StreamClosed, name, "is closed");
    return File(STDOUT_FILENO, std::move(name), false);
}

FileKind File::Kind() const {
    return KindOfMode(StatusOfOpen(Fd(handle_), name_).st_mode);
}

bool File::IsTerminal() const {
    return ::isatty(Fd(handle_)) == 1;
}

FileIdentity File::Identity() const {
    const struct stat status = StatusOfOpen(Fd(handle_), name_);
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::uint64_t File::Size() const {
    return static_cast<std::uint64_t>(StatusOfOpen(Fd(handle_), name_).st_size);
}

std::uint64_t File::Seek(std::int64_t offset, SeekFrom from) {
    const int whence = from == SeekFrom::Begin     ? SEEK_SET
                       : from == SeekFrom::Current ? SEEK_CUR
                                                   : SEEK_END;
    const off_t position = ::lseek(Fd(handle_), static_cast<off_t>(offset), whence);
    if (position < 0)
        Raise(errno, name_);
    return static_cast<std::uint64_t>(position);
}

std::size_t File::ReadSome(void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(Fd(handle_), buffer, count);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            WaitUntilReady(Fd(handle_), POLLIN, name_);
        else if (errno != EINTR)
            Raise(errno, name_);
    }
}

std::size_t File::ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const {
    std::uint8_t* const bytes = into.data();
    const std::size_t count = into.size();
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(Fd(handle_), bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && done == 0)
            Raise(errno, name_, offset);
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::optional<std::size_t> File::ReadNow(void* buffer, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(Fd(handle_), buffer, count);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return std::nullopt;
        if (errno != EINTR)
            Raise(errno, name_);
    }
}

void File::SetBlocking() {
    SetNonBlocking(Fd(handle_), false, name_);
}

void File::Write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t put = ::write(Fd(handle_), bytes, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            WaitUntilReady(Fd(handle_), POLLOUT, name_);
            continue;
        }
        if (put < 0)
            Raise(errno, name_, written_);
        // A write that takes nothing and reports nothing would be retried forever.
        if (put == 0)
            throw SystemError(ErrorKind::Other, name_, "nothing could be written", written_);
        bytes += put;
        count -= static_cast<std::size_t>(put);
        written_ += static_cast<std::uint64_t>(put);
    }
}

void File::WriteAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(Fd(handle_), bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            Raise(errno, name_, offset + done);
        if (put == 0)
            throw SystemError(ErrorKind::Other, name_, "nothing could be written", offset + done);
        done += static_cast<std::size_t>(put);
    }
}

void File::Truncate(std::uint64_t size) {
    if (::ftruncate(Fd(handle_), static_cast<off_t>(size)) != 0)
        Raise(errno, name_);
}

void File::SetPermissions(unsigned permissions) {
    if (::fchmod(Fd(handle_), static_cast<mode_t>(permissions)) != 0)
        Raise(errno, name_);
}

void File::Sync() {
    if (::fsync(Fd(handle_)) != 0)
        Raise(errno, name_);
}

void File::Close() {
    const Native handle = handle_;
    handle_ = NoHandle;
    if (handle == NoHandle || !owned_)
        return;
    // On Linux the descriptor is gone even when close reports EINTR; never retry.
    if (::close(Fd(handle)) != 0)
        Raise(errno, name_);
}

void ReserveStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        closedAtStart |= 1 << fd;
        // Hold the number, so no file we open later is taken for the stream.
        const int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

bool StandardOutputWasClosed() {
    return (closedAtStart & 2) != 0;
}

bool StandardErrorIsTerminal() {
    return !(closedAtStart & 4) && ::isatty(STDERR_FILENO) == 1;
}

void WriteToStandardError(const std::string& text) {
    const char* data = text.data();
    std::size_t count = text.size();
    while (count > 0) {
        const ssize_t put = ::write(STDERR_FILENO, data, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        data += put;
        count -= static_cast<std::size_t>(put);
    }
}

} // namespace zsys
