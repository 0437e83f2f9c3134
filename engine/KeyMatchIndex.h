#pragma once
#include "KeyFile.h"
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finds the first key position at or after a given one that holds a given byte
// value, in a few steps whatever the distance. The key is cut into blocks of 64
// positions. Within the block of the starting position one vector comparison
// answers; beyond it a table gives, for each value and each block, the value's
// first position from that block's start on. One value's entries are contiguous, so
// the entries that a search for a known value will need soon can be prefetched.
class KeyMatchIndex {
public:
    static constexpr std::int64_t BlockSize = 64;

    explicit KeyMatchIndex(const KeyBuffer& key);

    std::int32_t Length() const { return length_; }

    // The first position in [from, Length()) that holds `value`, or Length() when
    // there is none. Requires 0 <= from < Length().
    std::int64_t FirstAtOrAfter(std::int64_t from, std::uint8_t value) const {
        const std::int64_t block = from / BlockSize;
        const auto offset = static_cast<unsigned>(from % BlockSize);
        const std::uint64_t matches = BlockMatches(block, value) >> offset;
        const std::int64_t inBlock = from + std::countr_zero(matches);
        const std::int64_t later = table_[Entry(value, block + 1)];
        // A match in the padding of the last block lies at Length() or beyond,
        // which the caller reads as "none", as it should.
        return matches != 0 ? inBlock : later;
    }

    // Brings into the cache the table entries that a search for `value` starting
    // soon after `from` will read.
    void Prefetch(std::int64_t from, std::uint8_t value) const {
        const std::uint32_t* entry = &table_[Entry(value, from / BlockSize + 1)];
        __builtin_prefetch(entry);
        __builtin_prefetch(entry + 16);
    }

private:
    // Bit k set when position block * 64 + k holds `value`.
    std::uint64_t BlockMatches(std::int64_t block, std::uint8_t value) const {
        const std::uint8_t* bytes = keyCopy_.get() + block * BlockSize;
#if defined(__SSE2__)
        const __m128i needle = _mm_set1_epi8(static_cast<char>(value));
        const auto part = [&](int k) {
            const __m128i chunk = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
            return static_cast<std::uint64_t>(
                static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle))));
        };
        return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
#else
        std::uint64_t mask = 0;
        for (int k = 0; k < BlockSize; ++k)
            mask |= std::uint64_t{bytes[k] == value} << k;
        return mask;
#endif
    }

    std::size_t Entry(std::uint8_t value, std::int64_t block) const {
        return value * rowLength_ + static_cast<std::size_t>(block);
    }

    struct AlignedFree {
        void operator()(std::uint8_t* p) const;
    };

    std::int32_t length_;
    std::int64_t blocks_;
    std::size_t rowLength_;                                // blocks_ + 1 entries per value
    std::unique_ptr<std::uint8_t[], AlignedFree> keyCopy_; // blocks_ * 64 bytes, padded
    std::unique_ptr<std::uint32_t[]> table_;               // 256 rows, plus prefetch slack
};
