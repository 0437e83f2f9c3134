#include "system/LargeBuffer.h"
#include <cstring>
#include <new>
#include <utility>
#include <windows.h>

namespace zsys {

namespace {

// Fresh committed pages, zero until written; Windows grants large pages only to
// accounts with a privilege of their own, so none are asked for.
std::uint8_t* Allocate(std::size_t bytes) {
    void* memory = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr)
        throw std::bad_alloc();
    return static_cast<std::uint8_t*>(memory);
}

void Free(std::uint8_t* data) {
    if (data != nullptr)
        ::VirtualFree(data, 0, MEM_RELEASE);
}

} // namespace

LargeBuffer::LargeBuffer(std::size_t capacity)
    : data_(capacity == 0 ? nullptr : Allocate(capacity)), capacity_(capacity) {}

LargeBuffer::~LargeBuffer() {
    Free(data_);
}

// Windows cannot move pages to a larger reservation, so growing copies.
void LargeBuffer::Grow(std::size_t capacity) {
    if (capacity <= capacity_)
        return;
    std::uint8_t* grown = Allocate(capacity);
    if (data_ != nullptr)
        std::memcpy(grown, data_, capacity_);
    Free(data_);
    data_ = grown;
    capacity_ = capacity;
}

} // namespace zsys
