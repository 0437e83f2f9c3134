#pragma once
#include "KeyFile.h"
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Answers "where is the first position at or after `from` that holds `value`" in a
// few steps whatever the distance. The key is cut into blocks of 64 positions, and
// a table gives, for each value and each block, the value's first position from
// that block's start on. When that position is not before `from` it is the answer
// at once; otherwise the value occurs early in the block of `from`, and one vector
// comparison of the rest of the block, or the next block's entry, answers. One
// value's entries are contiguous, so the entries that a search for a value known in
// advance will read can be brought into the cache while the current search runs.
class KeyMatchIndex {
public:
    static constexpr std::uint64_t BlockSize = 64;

    // The index's arrays by plain pointers, for the encoder's loop to keep in
    // registers; valid while the index lives.
    class View {
    public:
        std::int64_t Length() const { return length_; }

        // The first position in [from, Length()) that holds `value`; Length() or more
        // when there is none. Requires 0 <= from < Length().
        std::int64_t FirstAtOrAfter(std::int64_t from, std::uint8_t value) const {
            const auto start = static_cast<std::uint64_t>(from);
            const std::uint32_t* row = table_ + value * rowLength_;
            const std::uint64_t block = start / BlockSize;
            const std::uint64_t first = row[block];
            if (first >= start) [[likely]]
                return static_cast<std::int64_t>(first);
            // A match in the padding of the last block lies at Length() or beyond,
            // which the caller reads as "none", as it should.
            const std::uint64_t matches = BlockMatches(block, value) >> (start % BlockSize);
            return static_cast<std::int64_t>(
                matches != 0 ? start + static_cast<std::uint64_t>(std::countr_zero(matches))
                             : row[block + 1]);
        }

        // Brings into the cache the entries that a search for `value` starting at or
        // somewhat after `from` (0 <= from <= Length()) will read.
        void Prefetch(std::int64_t from, std::uint8_t value) const {
            const std::uint32_t* entry =
                table_ + value * rowLength_ + static_cast<std::uint64_t>(from) / BlockSize;
            __builtin_prefetch(entry);
            __builtin_prefetch(entry + 16);
        }

    private:
        friend class KeyMatchIndex;

        // Bit k set when position block * 64 + k holds `value`.
        std::uint64_t BlockMatches(std::uint64_t block, std::uint8_t value) const {
            const std::uint8_t* bytes = keyBlocks_ + block * BlockSize;
#if defined(__SSE2__)
            const __m128i needle = _mm_set1_epi8(static_cast<char>(value));
            const auto part = [&](int k) {
                const __m128i chunk =
                    _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
                return static_cast<std::uint64_t>(
                    static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, needle))));
            };
            return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
#else
            std::uint64_t mask = 0;
            for (std::uint64_t k = 0; k < BlockSize; ++k)
                mask |= std::uint64_t{bytes[k] == value} << k;
            return mask;
#endif
        }

        const std::uint8_t* keyBlocks_ = nullptr;
        const std::uint32_t* table_ = nullptr;
        std::size_t rowLength_ = 0;
        std::int64_t length_ = 0;
    };

    explicit KeyMatchIndex(const KeyBuffer& key);

    View Scanner() const {
        return view_;
    }

private:
    struct AlignedFree {
        void operator()(std::uint8_t* p) const;
    };

    std::unique_ptr<std::uint8_t[], AlignedFree> keyCopy_; // whole blocks, zero padded
    std::unique_ptr<std::uint32_t[]> table_;               // 256 rows of blocks + 1 entries
    View view_;
};
