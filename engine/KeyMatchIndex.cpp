/*
 * Turns a key into the two arrays that a View searches: a zero-padded copy in whole blocks and a
 * table of first positions. The constructor checks the length before it sizes or copies anything,
 * fills the table from the key's end, and sets view_ last, once both arrays are complete.
 */
#include "KeyMatchIndex.h"
#include "EngineError.h"
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
// The prefetch may reach up to 32 entries past a row's last one.
constexpr std::size_t PrefetchSlack = 32;
} // namespace

void KeyMatchIndex::AlignedFree::operator()(std::uint8_t* p) const {
    std::free(p);
}

KeyMatchIndex::KeyMatchIndex(const KeyBuffer& key) {
    const std::int32_t length = key.KeyLength;
    if (length < 0 || length > KeySize)
        throw EngineError("key length " + std::to_string(length) + " is outside 0 ... " +
                          std::to_string(KeySize));
    const auto keyBytes = static_cast<std::size_t>(length);
    // Rounds up: 65 key bytes make 2 blocks and rows of 3 entries. The extra entry holds the
    // length, so reading `row[block + 1]` from the last block yields "none".
    const std::size_t blocks = (keyBytes + BlockSize - 1) / BlockSize;
    const std::size_t rowLength = blocks + 1;

    // A copy padded to whole, aligned blocks, so that a block compares at once.
    const std::size_t copyBytes = std::max<std::size_t>(blocks, 1) * BlockSize;
    // The aligned 16-byte loads in BlockMatches need this alignment. An empty key still gets one
    // block.
    keyCopy_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(BlockSize, copyBytes)));
    if (!keyCopy_)
        throw std::bad_alloc();
    std::memset(keyCopy_.get(), 0, copyBytes);
    std::memcpy(keyCopy_.get(), key.bytes.data(), keyBytes);

    // Built from the last block backwards, keeping each value's first position so far.
    table_.reset(new std::uint32_t[256 * rowLength + PrefetchSlack]);
    std::uint32_t* const table = table_.get();
    std::array<std::uint32_t, 256> first;
    first.fill(static_cast<std::uint32_t>(length));
    for (std::size_t value = 0; value < 256; ++value)
        table[value * rowLength + blocks] = first[value];
    for (std::size_t block = blocks; block-- > 0;) {
        const std::size_t begin = block * BlockSize;
        const std::size_t end = std::min(begin + BlockSize, keyBytes);
        // Walking down lets the lowest position win: 5, 9, 5 at positions 0 to 2 leaves first[5] =
        // 0.
        for (std::size_t position = end; position-- > begin;)
            first[key.bytes[position]] = static_cast<std::uint32_t>(position);
        for (std::size_t value = 0; value < 256; ++value)
            table[value * rowLength + block] = first[value];
    }
    std::fill_n(table + 256 * rowLength, PrefetchSlack, 0u);

    view_.keyBlocks_ = keyCopy_.get();
    view_.table_ = table;
    view_.rowLength_ = rowLength;
    view_.length_ = length;
}
