#pragma once
// What the stream tests run the engine through: an input read in pieces or at
// offsets that can fail part-way, and the thread counts and window shapes.
#include "engine/EngineOptions.h"
#include "engine/InputSource.h"
#include "tests/engine/EngineTestSupport.h"
#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// How the engine reads its input: one Read after the other on the calling thread
// (a pipe), or at offsets from its workers (a file).
enum class Reading { InTurn, AtOffsets };

// Hands out its bytes in pieces of varying size, and raises after `failAfter`
// bytes when asked to: a file that could not be read to its end. Read at offsets,
// it gives the bytes up to the failure, and raises on a read from there.
class PieceSource : public InputSource, private PositionalInput {
public:
    PieceSource(std::span<const std::uint8_t> bytes, std::size_t failAfter = SIZE_MAX,
                Reading reading = Reading::InTurn)
        : bytes_(bytes), failAfter_(failAfter), reading_(reading) {}
    const PositionalInput* Positional() const override {
        return reading_ == Reading::AtOffsets ? this : nullptr;
    }
    std::size_t ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const override {
        if (offset >= failAfter_)
            throw std::runtime_error("read failed");
        if (offset >= bytes_.size())
            return 0;
        const std::size_t count =
            std::min({into.size(), bytes_.size() - offset, failAfter_ - offset});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, into.data());
        return count;
    }
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        if (given_ >= failAfter_)
            throw std::runtime_error("read failed");
        static constexpr std::size_t Pieces[] = {1, 4093, 7, 65536, 300};
        std::size_t count =
            std::min({capacity, bytes_.size() - given_, Pieces[reads_++ % 5], failAfter_ - given_});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(given_), count, buffer);
        given_ += count;
        return count;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t failAfter_;
    Reading reading_;
    std::size_t given_ = 0;
    std::size_t reads_ = 0;
};

// Thread counts and window shapes: whole-input windows, windows shorter than their
// warm-up, and windows of a few bytes. Eight threads, queued up on a smaller
// machine, take the decoder's other way of the position pass.
inline std::vector<EngineOptions> Shapes() {
    std::vector<EngineOptions> shapes;
    for (const unsigned threads : {1u, 2u, 3u, 8u, 0u})
        for (const auto& [window, warmUp] :
             {std::pair<std::size_t, std::size_t>{1 << 20, 512 << 10},
              {4096, 1024},
              {1000, 3000},
              {64, 100},
              {7, 3}})
            if (window >= 64 || TinyWindowsToo)
                shapes.push_back({threads, window, warmUp});
    return shapes;
}

inline std::string Describe(const EngineOptions& options) {
    return "threads " + std::to_string(options.threads) + ", window " +
           std::to_string(options.windowBytes) + ", warm-up " + std::to_string(options.warmUpBytes);
}
inline std::string Describe(const EngineOptions& options, Reading reading) {
    return Describe(options) + (reading == Reading::AtOffsets ? ", read at offsets" : "");
}

// One thread always reads in turn; more read both ways.
inline std::vector<Reading> ReadingsFor(const EngineOptions& options) {
    if (options.threads == 1)
        return {Reading::InTurn};
    return {Reading::InTurn, Reading::AtOffsets};
}
