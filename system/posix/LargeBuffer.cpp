#include "system/LargeBuffer.h"
#include <new>
#include <sys/mman.h>
#include <utility>

namespace zsys {

namespace {

std::uint8_t* Map(std::size_t bytes) {
    void* mapping =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    // Only a request: without transparent huge pages the buffer works all the same.
    ::madvise(mapping, bytes, MADV_HUGEPAGE);
    return static_cast<std::uint8_t*>(mapping);
}

} // namespace

LargeBuffer::LargeBuffer(std::size_t capacity)
    : data_(capacity == 0 ? nullptr : Map(capacity)), capacity_(capacity) {}

LargeBuffer::~LargeBuffer() {
    if (data_ != nullptr)
        ::munmap(data_, capacity_);
}

void LargeBuffer::Grow(std::size_t capacity) {
    if (capacity <= capacity_)
        return;
    if (data_ == nullptr) {
        data_ = Map(capacity);
        capacity_ = capacity;
        return;
    }
    // mremap moves the pages instead of copying them, so the peak stays near the data.
    void* grown = ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
    ::madvise(grown, capacity, MADV_HUGEPAGE);
    data_ = static_cast<std::uint8_t*>(grown);
    capacity_ = capacity;
}

} // namespace zsys
