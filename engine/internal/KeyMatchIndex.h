#pragma once
#include "engine/KeyFile.h"
#include "engine/internal/Compiler.h"
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Answers "where is the first key position at or after `from` that holds `value`"
// in one table read, whatever the distance. The key is cut into blocks of 64
// positions; for each value and each block the table holds the value's first two
// positions from that block's start on, as offsets from it. One of the two is the
// answer unless the value occurs twice in the block before `from` (or an offset
// does not fit in 16 bits); then a plain search of the key answers.
//
// The encoder's scans form a chain, each starting where the previous one ended, so
// the time per byte is the latency of that read. One value's entries are
// contiguous: the entries that a search for a value known in advance will read can
// be brought into the cache while the current search runs.
class KeyMatchIndex {
public:
    static constexpr std::uint64_t BlockSize = 64;

    // The index by plain pointers and sizes, for the encoder's loop to keep in
    // registers; valid while the index and the key live.
    class View {
    public:
        std::int64_t Length() const { return length_; }

        // The first position in [from, Length()) that holds `value`, or Length() when
        // there is none. Requires 0 <= from < Length().
        ZANDREL_ALWAYS_INLINE std::int64_t FirstAtOrAfter(std::int64_t from,
                                                          std::uint8_t value) const {
            const auto start = static_cast<std::uint64_t>(from);
            const std::uint64_t block = start / BlockSize;
            const auto offset = static_cast<std::uint32_t>(start % BlockSize);
            const std::uint32_t entry = table_[value * rowLength_ + block];
            const std::uint32_t first = entry & 0xFFFF, second = entry >> 16;
            const std::uint32_t nearest = first >= offset ? first : second;
            if (nearest >= offset && nearest != Saturated) [[likely]]
                return static_cast<std::int64_t>(block * BlockSize + nearest);
            return Search(from, value);
        }

        // Brings into the cache the entries that a search for `value` starting at or
        // somewhat after `from` (0 <= from <= Length()) will read.
        void Prefetch(std::int64_t from, std::uint8_t value) const {
            const std::uint32_t* entry =
                table_ + value * rowLength_ + static_cast<std::uint64_t>(from) / BlockSize;
            PrefetchForRead(entry);
            PrefetchForRead(entry + 16);
        }

    private:
        friend class KeyMatchIndex;

        // The rest of `from`'s block, then the next block's entry, then the table
        // of first positions: a bounded amount of work wherever the answer lies.
        ZANDREL_NOINLINE std::int64_t Search(std::int64_t from, std::uint8_t value) const {
            const auto start = static_cast<std::uint64_t>(from);
            const std::uint64_t next = start / BlockSize + 1;
            const auto blockEnd =
                std::min<std::uint64_t>(next * BlockSize, static_cast<std::uint64_t>(length_));
            if (const std::int64_t found = FindInBlock(start, blockEnd, value); found >= 0)
                return found;
            if (blockEnd == static_cast<std::uint64_t>(length_))
                return length_;
            const std::uint32_t first = table_[value * rowLength_ + next] & 0xFFFF;
            if (first != Saturated)
                return static_cast<std::int64_t>(next * BlockSize + first);
            return firsts_[value * (rowLength_ + 1) + next];
        }

        // The first position in [start, end) of one block that holds `value`, or -1.
        // A call of memchr for these few bytes was a tenth of the encoder's time: a
        // whole block is compared at once where it lies inside the key's buffer.
        std::int64_t FindInBlock(std::uint64_t start, std::uint64_t end, std::uint8_t value) const {
#if ZANDREL_SSE2
            const std::uint64_t blockStart = start / BlockSize * BlockSize;
            if (blockStart + BlockSize <= KeySize) {
                const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
                std::uint64_t equal = 0;
                for (int k = 0; k < 4; ++k) {
                    const __m128i bytes = _mm_loadu_si128(
                        reinterpret_cast<const __m128i*>(key_ + blockStart + 16 * k));
                    equal |= std::uint64_t{static_cast<std::uint16_t>(
                                 _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))}
                             << (16 * k);
                }
                // Only [start, end) counts; end - blockStart is at most 64.
                equal &= ~std::uint64_t{0} << (start - blockStart);
                const std::uint64_t width = end - blockStart;
                if (width < BlockSize)
                    equal &= (std::uint64_t{1} << width) - 1;
                return equal == 0 ? -1
                                  : static_cast<std::int64_t>(blockStart) + std::countr_zero(equal);
            }
#endif
            const void* found = std::memchr(key_ + start, value, end - start);
            return found ? static_cast<const std::uint8_t*>(found) - key_ : -1;
        }

        const std::uint8_t* key_ = nullptr;
        const std::uint32_t* table_ = nullptr;
        const std::uint32_t* firsts_ = nullptr; // rowLength + 1 per value
        std::size_t rowLength_ = 0;
        std::int64_t length_ = 0;
    };

    // Marks an offset of 65535 or more.
    static constexpr std::uint32_t Saturated = 0xFFFF;

    // Keeps a reference to `key`, which must outlive the index.
    explicit KeyMatchIndex(const KeyBuffer& key);

    View Scanner() const {
        return view_;
    }

private:
    std::unique_ptr<std::uint32_t[]> table_; // 256 rows of one entry per block
    std::unique_ptr<std::uint32_t[]> firsts_;
    View view_;
};
