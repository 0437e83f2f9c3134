#include "BufferedFileSink.h"
#include "CliError.h"
#include <cerrno>
#include <cstring>
#include <unistd.h>

BufferedFileSink::BufferedFileSink(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), buffer_(new char[kCapacity]) {}

void BufferedFileSink::Write(const void* bytes, std::size_t count) {
    const char* data = static_cast<const char*>(bytes);
    if (used_ + count > kCapacity) {
        Flush();
    }
    if (count >= kCapacity) {
        WriteAll(data, count);
        return;
    }
    std::memcpy(buffer_.get() + used_, data, count);
    used_ += count;
}

void BufferedFileSink::Flush() {
    if (used_ != 0) {
        std::size_t count = used_;
        used_ = 0;
        WriteAll(buffer_.get(), count);
    }
}

void BufferedFileSink::WriteAll(const char* bytes, std::size_t count) {
    while (count != 0) {
        ssize_t written = ::write(fd_, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SystemError(name_, errno);
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}
