#include "KeyFile.h"
#include "EngineError.h"
#include "SecureRandom.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string SystemReason() {
    return std::strerror(errno);
}

// Closes the descriptor on every way out unless the owner closed it already.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // The close that counts: its error is the last chance to learn that a write failed.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The same exclusive advisory lock the file utilities take when they open a file
// without sharing, so a key file held by a running operation is refused.
void LockExclusively(const FileDescriptor& file, const std::string& path) {
    while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            throw EngineError("key file " + Quoted(path) + " is in use by another operation");
        throw EngineError("cannot lock key file " + Quoted(path) + ": " + SystemReason());
    }
}

void WriteAll(const FileDescriptor& file, const std::uint8_t* data, std::size_t count,
              const std::string& path) {
    while (count > 0) {
        const ssize_t written = ::write(file.get(), data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw EngineError("cannot write key file " + Quoted(path) + ": " +
                              (written < 0 ? SystemReason() : std::string("nothing written")));
        data += written;
        count -= static_cast<std::size_t>(written);
    }
}

// Reads up to `count` bytes; fewer only at the end of the file.
std::size_t ReadUpTo(const FileDescriptor& file, std::uint8_t* data, std::size_t count,
                     const std::string& path) {
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = ::read(file.get(), data + total, count - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EngineError("cannot read key file " + Quoted(path) + ": " + SystemReason());
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

} // namespace

void GenerateKey(KeyBuffer& key) {
    FillSecureRandom(key.bytes.data(), key.bytes.size());
    key.KeyLength = KeySize;
}

void SaveKeyFile(const std::string& path, const KeyBuffer& key) {
    if (key.KeyLength < 0 || key.KeyLength > KeySize)
        throw EngineError("key length " + std::to_string(key.KeyLength) + " is outside 0 ... " +
                          std::to_string(KeySize));

    // No O_TRUNC: an existing file is emptied only once this call holds its lock.
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (file.get() < 0)
        throw EngineError("cannot create key file " + Quoted(path) + ": " + SystemReason());
    LockExclusively(file, path);
    // A key is a secret: a file that is written over becomes owner-only as well.
    if (::fchmod(file.get(), 0600) != 0 || ::ftruncate(file.get(), 0) != 0)
        throw EngineError("cannot prepare key file " + Quoted(path) + ": " + SystemReason());

    const auto length = static_cast<std::uint32_t>(key.KeyLength);
    const std::uint8_t lengthField[4] = {
        static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
        static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    WriteAll(file, lengthField, sizeof lengthField, path);
    WriteAll(file, key.bytes.data(), length, path);

    // On disk before we return, so a crash cannot leave half a key behind.
    if (::fsync(file.get()) != 0)
        throw EngineError("cannot flush key file " + Quoted(path) + " to disk: " + SystemReason());
    if (!file.Close())
        throw EngineError("cannot close key file " + Quoted(path) + ": " + SystemReason());
}

void LoadKeyFile(const std::string& path, KeyBuffer& key) {
    // Until the whole key has been read, no byte of it counts.
    key.KeyLength = 0;

    // Non-blocking, so that a FIFO with no writer cannot stall the open; anything but a
    // regular file is refused before a byte is read (a device would never end).
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        throw EngineError("cannot open key file " + Quoted(path) + ": " + SystemReason());
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw EngineError("cannot examine key file " + Quoted(path) + ": " + SystemReason());
    if (!S_ISREG(status.st_mode))
        throw EngineError("key file " + Quoted(path) + " is not a regular file");
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw EngineError("cannot prepare key file " + Quoted(path) + ": " + SystemReason());
    LockExclusively(file, path);

    std::uint8_t lengthField[4];
    const std::size_t fieldBytes = ReadUpTo(file, lengthField, sizeof lengthField, path);
    if (fieldBytes < sizeof lengthField)
        throw EngineError("key file " + Quoted(path) +
                          " is shorter than its 4-byte length field (size " +
                          std::to_string(fieldBytes) + ")");
    const auto length = static_cast<std::int32_t>(
        std::uint32_t{lengthField[0]} | std::uint32_t{lengthField[1]} << 8 |
        std::uint32_t{lengthField[2]} << 16 | std::uint32_t{lengthField[3]} << 24);
    if (length < 0 || length > KeySize)
        throw EngineError("key file " + Quoted(path) + " has the length field " +
                          std::to_string(length) + ", outside 0 ... " + std::to_string(KeySize));

    const std::size_t keyBytes =
        ReadUpTo(file, key.bytes.data(), static_cast<std::size_t>(length), path);
    if (keyBytes < static_cast<std::size_t>(length))
        throw EngineError("key file " + Quoted(path) + " is shorter than its length field says (" +
                          std::to_string(length) + " key bytes announced, " +
                          std::to_string(keyBytes) + " present)");
    key.KeyLength = length;
}
