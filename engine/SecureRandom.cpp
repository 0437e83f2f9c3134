/*
 * Fills a buffer from the operating system's generator, looping until no bytes remain, so a normal
 * return means all of it was filled; after an exception, a front part may already be written.
 */
#include "SecureRandom.h"
#include "EngineError.h"
#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <bcrypt.h>
#include <windows.h>

void FillSecureRandom(std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        // The length parameter is 32 bits wide, so 600 MiB goes as 256, 256 and 88.
        const ULONG part = count > 0x10000000u ? 0x10000000u : static_cast<ULONG>(count);
        if (BCryptGenRandom(nullptr, data, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            throw EngineError("the system's random generator refused to deliver bytes");
        data += part;
        count -= part;
    }
}
#else
#include <sys/random.h>

void FillSecureRandom(std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        // Large requests may be answered in parts, and a signal may interrupt one.
        const ssize_t got = getrandom(data, count, 0);
        if (got < 0) {
            // An interrupted call delivered nothing, so the same request is repeated.
            if (errno == EINTR)
                continue;
            throw EngineError(std::string("the system's random generator failed: ") +
                              std::strerror(errno));
        }
        data += got;
        count -= static_cast<std::size_t>(got);
    }
}
#endif
