#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

namespace zsys {

// Uninitialised memory for a whole file of any size, fresh from the system and in
// huge pages where it grants them: filling hundreds of megabytes one small page at a
// time takes a fault per 4 KiB, a large share of a whole operation. Raises
// std::bad_alloc when the memory cannot be had.
class LargeBuffer {
public:
    LargeBuffer() = default;
    explicit LargeBuffer(std::size_t capacity);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {
    }
    LargeBuffer& operator=(LargeBuffer&& other) noexcept {
        // The memory held so far goes with `taken`.
        LargeBuffer taken(std::move(other));
        std::swap(data_, taken.data_);
        std::swap(capacity_, taken.capacity_);
        return *this;
    }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    std::uint8_t* Data() const { return data_; }
    std::size_t Capacity() const { return capacity_; }
    // Keeps the contents; the pages move rather than being copied where possible.
    void Grow(std::size_t capacity);

private:
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
};

} // namespace zsys
