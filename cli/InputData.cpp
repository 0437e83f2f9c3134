#include "InputData.h"
#include "CliError.h"
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr const char* kDevice =
    "is a device, not a file (give a file, a pipe, or - for standard input)";
constexpr const char* kTooLarge = "too large to hold in memory";
constexpr std::size_t kFirstChunk = 1 << 20;

bool IsDevice(mode_t mode) {
    return S_ISCHR(mode) || S_ISBLK(mode);
}

} // namespace

InputData::InputData(std::string path) : name_(InputName(path)) {
    if (path == "-") {
        // Whatever standard input is, the user chose it: a terminal, /dev/null, ...
        fd_ = STDIN_FILENO;
    } else {
        // A device is refused before it is opened: opening one may have effects of
        // its own (a tape drive rewinds), and reading it may never end.
        struct stat status;
        if (::stat(path.c_str(), &status) == 0 && IsDevice(status.st_mode)) {
            throw CliError(name_, kDevice);
        }
        // Non-blocking, so that a FIFO without a writer cannot stall the open.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) {
            throw SystemError(name_, errno);
        }
        ownsFd_ = true;
    }
    struct stat status;
    if (::fstat(fd_, &status) != 0) {
        int error = errno;
        if (ownsFd_) {
            ::close(fd_);
        }
        throw SystemError(name_, error);
    }
    const char* refusal = S_ISDIR(status.st_mode)               ? "is a directory"
                          : ownsFd_ && IsDevice(status.st_mode) ? kDevice
                                                                : nullptr;
    if (refusal != nullptr) {
        if (ownsFd_) {
            ::close(fd_);
        }
        throw CliError(name_, refusal);
    }
    regular_ = S_ISREG(status.st_mode);
    namedFifo_ = ownsFd_ && S_ISFIFO(status.st_mode);
    if (regular_) {
        identity_ = FileIdentity::Of(status);
    }
    if (ownsFd_ && !namedFifo_ && !ClearNonBlocking()) {
        int error = errno;
        ::close(fd_);
        throw SystemError(name_, error);
    }
}

InputData::~InputData() {
    if (mappedBytes_ != 0) {
        ::munmap(data_, mappedBytes_);
    }
    if (ownsFd_) {
        ::close(fd_);
    }
}

bool InputData::ClearNonBlocking() {
    int flags = ::fcntl(fd_, F_GETFL);
    return flags >= 0 && ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

void InputData::Load() {
    if (regular_) {
        // The size as reading starts; standard input may have been read from
        // already, and then the rest of it counts.
        struct stat status;
        if (::fstat(fd_, &status) != 0) {
            throw SystemError(name_, errno);
        }
        std::size_t fileSize = static_cast<std::size_t>(status.st_size);
        off_t offset = ::lseek(fd_, 0, SEEK_CUR);
        std::size_t start = offset > 0 ? static_cast<std::size_t>(offset) : 0;
        ReadFile(fileSize > start ? fileSize - start : 0);
        return;
    }
    if (namedFifo_) {
        if (!FifoHasAWriter()) {
            // Read as empty, it would turn into the cipher text of nothing, with no
            // sign that the writer simply had not started yet.
            throw CliError(name_, "is a named pipe that no program writes to (start the "
                                  "writer first)");
        }
        if (!ClearNonBlocking()) {
            throw SystemError(name_, errno);
        }
    }
    ReadToEnd();
}

// Anonymous memory: untouched pages cost nothing, and mremap can grow it without
// copying. Transparent huge pages, where the system offers them on request, make
// filling it cheaper.
void InputData::Allocate(std::size_t capacity) {
    void* mapping =
        ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        throw CliError(name_, kTooLarge);
    }
    ::madvise(mapping, capacity, MADV_HUGEPAGE);
    data_ = static_cast<std::uint8_t*>(mapping);
    mappedBytes_ = capacity;
}

// The file's bytes as its size said when reading began, into one buffer of that
// size. Ending early means another program cut the file meanwhile: what was read
// may mix old and new contents, so it is refused rather than used.
void InputData::ReadFile(std::size_t expected) {
    if (expected == 0) {
        return;
    }
    Allocate(expected);
    while (size_ < expected) {
        ssize_t got = ::read(fd_, data_ + size_, expected - size_);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SystemError(name_, errno);
        }
        if (got == 0) {
            throw CliError(name_, "became shorter while it was read (" + std::to_string(size_) +
                                      " of " + std::to_string(expected) +
                                      " bytes); another program changed it");
        }
        size_ += static_cast<std::size_t>(got);
    }
}

// A FIFO opened without blocking: a read that finds no data tells whether some
// program has it open for writing (it would wait) or none has (end of file). Bytes
// already there are kept as the start of the input.
bool InputData::FifoHasAWriter() {
    Allocate(kFirstChunk);
    for (;;) {
        ssize_t got = ::read(fd_, data_, mappedBytes_);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return true;
            }
            throw SystemError(name_, errno);
        }
        size_ = static_cast<std::size_t>(got);
        return got > 0;
    }
}

// Reads into memory that doubles when full; mremap moves its pages instead of
// copying them, so the peak stays near the size of the data.
void InputData::ReadToEnd() {
    if (mappedBytes_ == 0) {
        Allocate(kFirstChunk);
    }
    for (;;) {
        if (size_ == mappedBytes_) {
            if (mappedBytes_ > std::numeric_limits<std::size_t>::max() / 2) {
                throw CliError(name_, kTooLarge);
            }
            void* grown = ::mremap(data_, mappedBytes_, mappedBytes_ * 2, MREMAP_MAYMOVE);
            if (grown == MAP_FAILED) {
                throw CliError(name_, kTooLarge);
            }
            data_ = static_cast<std::uint8_t*>(grown);
            mappedBytes_ *= 2;
        }
        ssize_t got = ::read(fd_, data_ + size_, mappedBytes_ - size_);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SystemError(name_, errno);
        }
        if (got == 0) {
            return;
        }
        size_ += static_cast<std::size_t>(got);
    }
}
