#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// Gives a LargeBuffer's memory back to the system.
struct LargeBufferRelease {
    std::size_t bytes = 0;
    void operator()(std::uint8_t* data) const noexcept;
};

// A buffer for a whole file of any size, uninitialised. Fresh memory straight from the
// system, in huge pages where it grants them: filling hundreds of megabytes one small
// page at a time takes a fault per 4 KiB, a large share of a whole decryption.
using LargeBuffer = std::unique_ptr<std::uint8_t, LargeBufferRelease>;

// Raises std::bad_alloc when the memory cannot be had; an empty buffer for 0 bytes.
LargeBuffer AllocateLargeBuffer(std::size_t bytes);
