#include "engine/internal/KeyMatchIndex.h"
#include "engine/EngineError.h"
#include <algorithm>
#include <array>
#include <string>

namespace {
// The prefetch may reach up to 32 entries past a row's last one.
constexpr std::size_t PrefetchSlack = 32;
} // namespace

KeyMatchIndex::KeyMatchIndex(const KeyBuffer& key) {
    const std::int32_t length = key.KeyLength;
    if (length < 0 || length > KeySize)
        throw EngineError("key length " + std::to_string(length) + " is outside 0 ... " +
                          std::to_string(KeySize));
    const auto keyBytes = static_cast<std::size_t>(length);
    const std::size_t blocks = (keyBytes + BlockSize - 1) / BlockSize;
    const std::size_t rowLength = std::max<std::size_t>(blocks, 1);

    // Built from the last block backwards, keeping each value's first two positions
    // from the current block's start on (the key length standing for "none").
    table_.reset(new std::uint32_t[256 * rowLength + PrefetchSlack]());
    std::uint32_t* const table = table_.get();
    firsts_.reset(new std::uint32_t[256 * (rowLength + 1)]);
    std::uint32_t* const firsts = firsts_.get();
    for (std::size_t value = 0; value < 256; ++value)
        firsts[value * (rowLength + 1) + blocks] = static_cast<std::uint32_t>(length);
    std::array<std::uint32_t, 256> first, second;
    first.fill(static_cast<std::uint32_t>(length));
    second.fill(static_cast<std::uint32_t>(length));
    for (std::size_t block = blocks; block-- > 0;) {
        const std::size_t begin = block * BlockSize;
        const std::size_t end = std::min(begin + BlockSize, keyBytes);
        for (std::size_t position = end; position-- > begin;) {
            const std::uint8_t value = key.bytes[position];
            second[value] = first[value];
            first[value] = static_cast<std::uint32_t>(position);
        }
        const auto offset = [begin](std::uint32_t position) {
            return std::min<std::uint32_t>(position - static_cast<std::uint32_t>(begin), Saturated);
        };
        for (std::size_t value = 0; value < 256; ++value) {
            table[value * rowLength + block] = offset(first[value]) | offset(second[value]) << 16;
            firsts[value * (rowLength + 1) + block] = first[value];
        }
    }

    view_.key_ = key.bytes.data();
    view_.table_ = table;
    view_.firsts_ = firsts;
    view_.rowLength_ = rowLength;
    view_.length_ = length;
}
