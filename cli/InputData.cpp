#include "InputData.h"
#include "CliError.h"
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>

InputData::InputData(std::string path) : name_(InputName(path)) {
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    if (S_ISDIR(status.st_mode)) {
        if (ownsFd_) {
            ::close(fd_);
        }
        throw CliError(name_, "is a directory");
    }
    regular_ = S_ISREG(status.st_mode);
    if (regular_) {
        identity_ = FileIdentity::Of(status);
        fileSize_ = static_cast<std::size_t>(status.st_size);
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

void InputData::Load() {
    // A regular file on standard input may have been read from already; it is
    // mapped only when its offset is still at the start.
    if (regular_ && ::lseek(fd_, 0, SEEK_CUR) == 0) {
        Map(fileSize_);
    } else {
        ReadToEnd();
    }
}

void InputData::Map(std::size_t size) {
    if (size == 0) {
        return;
    }
    void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (mapping == MAP_FAILED) {
        throw SystemError(name_, errno);
    }
    ::madvise(mapping, size, MADV_SEQUENTIAL);
    data_ = static_cast<std::uint8_t*>(mapping);
    size_ = size;
    mappedBytes_ = size;
}

// Reads into an anonymous mapping that doubles when full; mremap moves its pages
// instead of copying them, so the peak stays near the size of the data.
void InputData::ReadToEnd() {
    std::size_t capacity = std::max<std::size_t>(1 << 20, fileSize_ + 1);
    void* mapping =
        ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        throw CliError(name_, "too large to hold in memory");
    }
    data_ = static_cast<std::uint8_t*>(mapping);
    mappedBytes_ = capacity;
    for (;;) {
        if (size_ == mappedBytes_) {
            if (mappedBytes_ > std::numeric_limits<std::size_t>::max() / 2) {
                throw CliError(name_, "too large to hold in memory");
            }
            void* grown = ::mremap(data_, mappedBytes_, mappedBytes_ * 2, MREMAP_MAYMOVE);
            if (grown == MAP_FAILED) {
                throw CliError(name_, "too large to hold in memory");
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
