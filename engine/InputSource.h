#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

// A source that can also be read at any offset, by several threads at once (a
// regular file): the engine's workers then read their windows themselves.
class PositionalInput {
public:
    // Up to `into`'s size in bytes from `offset`, counted from the source's first
    // byte. Fewer only where the source ends, or where a failure stops the read
    // after some bytes: a read from the offset after them then raises it. Raises on
    // a failure at `offset` itself. The buffer carries its size, so that an offset
    // and a count cannot change places unnoticed (zsys::File::ReadAt has the same
    // order).
    virtual std::size_t ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const = 0;

protected:
    ~PositionalInput() = default;
};

// Where the streaming engine's input comes from. The engine either calls Read on
// the calling thread only, one call after the other, and never after it returned 0;
// or, with several threads and a source that offers it, reads only through
// Positional(), from its workers, and from the calling thread where it needs to
// know whether the input ended or failed.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Up to `capacity` bytes into `buffer` (capacity > 0); 0 only at the end.
    // Raises on failure; the engine then hands over the output of every byte read
    // before and raises the same exception.
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t capacity) = 0;
    // The same bytes read at any offset, or null. Bytes that appear past an end
    // the engine has seen are not read.
    virtual const PositionalInput* Positional() const { return nullptr; }
};

// Bytes already in memory.
class SpanSource : public InputSource, private PositionalInput {
public:
    explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        const std::size_t count = ReadAt({buffer, capacity}, read_);
        read_ += count;
        return count;
    }
    const PositionalInput* Positional() const override { return this; }

private:
    std::size_t ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const override {
        if (offset >= bytes_.size())
            return 0;
        const std::size_t count = std::min<std::size_t>(into.size(), bytes_.size() - offset);
        std::memcpy(into.data(), bytes_.data() + offset, count);
        return count;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t read_ = 0;
};
