#include "system/File.h"

namespace zsys {

// One transfer returns at most about 2 GiB on Linux and 1 GiB here on Windows, and a
// pipe less: a whole read takes as many as it needs.
std::size_t File::Read(void* buffer, std::size_t count) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = ReadSome(bytes + done, count - done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace zsys
