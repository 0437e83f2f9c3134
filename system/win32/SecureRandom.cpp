/*
 * Fills a buffer from the system's preferred generator, piece by piece, because BCryptGenRandom
 * takes a 32-bit length.
 */
#include "system/SecureRandom.h"
#include "system/win32/Win32Error.h"
#include <algorithm>
#include <windows.h>
// Needs the types <windows.h> defines first.
#include <bcrypt.h>

namespace zsys {

void FillSecureRandom(std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        // At most 1 GiB a turn: 2.5 GiB takes three calls, a count of 0 none.
        const ULONG part = static_cast<ULONG>(std::min<std::size_t>(count, 1u << 30));
        const NTSTATUS status =
            ::BCryptGenRandom(nullptr, data, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status < 0)
            throw SystemError(ErrorKind::Other, "the system's random generator",
                              "BCryptGenRandom failed with status " +
                                  std::to_string(static_cast<unsigned long>(status)));
        data += part;
        count -= part;
    }
}

} // namespace zsys
