/*
 * Hands a block of bytes to an open descriptor in as many writes as it takes, since one write may
 * accept only part.
 */
#include "BufferedFileSink.h"
#include "CliError.h"
#include <cerrno>
#include <unistd.h>

BufferedFileSink::BufferedFileSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

void BufferedFileSink::WriteOut(const void* bytes, std::size_t count) {
    const char* data = static_cast<const char*>(bytes);
    while (count != 0) {
        ssize_t written = ::write(fd_, data, count);
        if (written < 0) {
            // A signal interrupted the write before any byte went out, so repeating it duplicates
            // nothing.
            if (errno == EINTR) {
                continue;
            }
            throw SystemError(name_, errno);
        }
        data += written;
        count -= static_cast<std::size_t>(written);
    }
}
