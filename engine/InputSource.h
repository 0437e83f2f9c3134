#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// Where the streaming engine's input comes from. The engine calls Read on the
// calling thread only, one call after the other, and never after it returned 0.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Up to `capacity` bytes into `buffer` (capacity > 0); 0 only at the end.
    // Raises on failure; the engine then hands over the output of every byte read
    // before and raises the same exception.
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t capacity) = 0;
};

// Bytes already in memory.
class SpanSource : public InputSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        const std::size_t count = std::min(capacity, rest_.size());
        if (count > 0)
            std::memcpy(buffer, rest_.data(), count);
        rest_ = rest_.subspan(count);
        return count;
    }

private:
    std::span<const std::uint8_t> rest_;
};
