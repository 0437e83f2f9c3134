#include "KeyMatchIndex.h"
#include "EngineError.h"
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
// The prefetch reads up to 32 entries past a row's last one.
constexpr std::size_t PrefetchSlack = 32;
} // namespace

void KeyMatchIndex::AlignedFree::operator()(std::uint8_t* p) const {
    std::free(p);
}

KeyMatchIndex::KeyMatchIndex(const KeyBuffer& key) : length_(key.KeyLength) {
    if (length_ < 0 || length_ > KeySize)
        throw EngineError("key length " + std::to_string(length_) + " is outside 0 ... " +
                          std::to_string(KeySize));
    blocks_ = (length_ + BlockSize - 1) / BlockSize;
    rowLength_ = static_cast<std::size_t>(blocks_) + 1;

    // A copy padded to whole, aligned blocks, so a block can be compared at once.
    const std::size_t copyBytes =
        static_cast<std::size_t>(std::max<std::int64_t>(blocks_, 1)) * BlockSize;
    keyCopy_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(BlockSize, copyBytes)));
    if (!keyCopy_)
        throw std::bad_alloc();
    std::memset(keyCopy_.get(), 0, copyBytes);
    std::memcpy(keyCopy_.get(), key.bytes.data(), static_cast<std::size_t>(length_));

    table_.reset(new std::uint32_t[256 * rowLength_ + PrefetchSlack]);
    std::array<std::uint32_t, 256> first;
    first.fill(static_cast<std::uint32_t>(length_));
    for (int value = 0; value < 256; ++value)
        table_[Entry(static_cast<std::uint8_t>(value), blocks_)] = first[value];
    for (std::int64_t block = blocks_ - 1; block >= 0; --block) {
        const std::int64_t begin = block * BlockSize;
        const std::int64_t end = std::min<std::int64_t>(begin + BlockSize, length_);
        for (std::int64_t position = end - 1; position >= begin; --position)
            first[key.bytes[static_cast<std::size_t>(position)]] =
                static_cast<std::uint32_t>(position);
        for (int value = 0; value < 256; ++value)
            table_[Entry(static_cast<std::uint8_t>(value), block)] = first[value];
    }
    std::fill_n(table_.get() + 256 * rowLength_, PrefetchSlack, 0u);
}
