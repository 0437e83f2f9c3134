#include "LargeBuffer.h"

#include <new>
#include <sys/mman.h>

void LargeBufferRelease::operator()(std::uint8_t* data) const noexcept {
    ::munmap(data, bytes);
}

LargeBuffer AllocateLargeBuffer(std::size_t bytes) {
    if (bytes == 0)
        return {};
    void* mapping =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    // Only a request: without transparent huge pages the buffer works all the same.
    ::madvise(mapping, bytes, MADV_HUGEPAGE);
    return {static_cast<std::uint8_t*>(mapping), LargeBufferRelease{bytes}};
}
