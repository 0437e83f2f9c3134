#include "system/SecureRandom.h"
#include "system/posix/Errno.h"
#include <cerrno>
#include <sys/random.h>

namespace zsys {

void FillSecureRandom(std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        // Large requests may be answered in parts, and a signal may interrupt one.
        const ssize_t got = ::getrandom(data, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            posix::Raise(errno, "the system's random generator");
        }
        data += got;
        count -= static_cast<std::size_t>(got);
    }
}

} // namespace zsys
