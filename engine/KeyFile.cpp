/*
 * Fills a key buffer from a caller's generator or from serialized bytes, and turns it back into
 * bytes. The serialized form is a length field, low byte first, followed by that many key bytes.
 * Reading and writing both refuse a length outside 0 ... KeySize before any key byte is copied.
 */
#include "engine/KeyFile.h"
#include "engine/EngineError.h"
#include <algorithm>
#include <string>

void GenerateKey(KeyBuffer& key, const RandomFill& fill) {
    fill(key.bytes.data(), key.bytes.size());
    key.KeyLength = KeySize;
}

std::int32_t ParseKeyLength(std::span<const std::uint8_t> field) {
    if (field.size() < KeyLengthFieldBytes)
        throw EngineError(EngineErrorKind::KeyFormat,
                          "is shorter than its 4-byte length field (size " +
                              std::to_string(field.size()) + ")");
    // Widened to unsigned first, so the shift by 24 cannot overflow a signed int. A top byte of
    // 0x80 or more gives a negative length, refused below.
    const auto length =
        static_cast<std::int32_t>(std::uint32_t{field[0]} | std::uint32_t{field[1]} << 8 |
                                  std::uint32_t{field[2]} << 16 | std::uint32_t{field[3]} << 24);
    if (length < 0 || length > KeySize)
        throw EngineError(EngineErrorKind::KeyLength,
                          "has the length field " + std::to_string(length) + ", outside 0 ... " +
                              std::to_string(KeySize));
    return length;
}

void ParseKey(std::span<const std::uint8_t> bytes, KeyBuffer& key) {
    // Until the whole key is there, no byte of it counts.
    key.KeyLength = 0;
    // The clamp keeps first() within a short input; ParseKeyLength then raises, so the subspan
    // below always has its four bytes.
    const std::int32_t length =
        ParseKeyLength(bytes.first(std::min(bytes.size(), KeyLengthFieldBytes)));
    const std::span<const std::uint8_t> keyBytes = bytes.subspan(KeyLengthFieldBytes);
    if (keyBytes.size() < static_cast<std::size_t>(length))
        throw EngineError(EngineErrorKind::KeyFormat,
                          "is shorter than its length field says (" + std::to_string(length) +
                              " key bytes announced, " + std::to_string(keyBytes.size()) +
                              " present)");
    // Bytes after the announced length are ignored, and the buffer's tail keeps its old contents.
    std::copy_n(keyBytes.begin(), length, key.bytes.begin());
    key.KeyLength = length;
}

std::vector<std::uint8_t> SerializeKey(const KeyBuffer& key) {
    // Checked before the cast, which would turn a negative length into a huge allocation.
    if (key.KeyLength < 0 || key.KeyLength > KeySize)
        throw EngineError(EngineErrorKind::KeyLength,
                          "key length " + std::to_string(key.KeyLength) + " is outside 0 ... " +
                              std::to_string(KeySize));
    const auto length = static_cast<std::uint32_t>(key.KeyLength);
    std::vector<std::uint8_t> bytes(KeyLengthFieldBytes + length);
    // A length of 300 is stored as 2C 01 00 00, which ParseKeyLength reads back as 300.
    for (std::size_t i = 0; i < KeyLengthFieldBytes; ++i)
        bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::copy_n(key.bytes.begin(), length, bytes.begin() + KeyLengthFieldBytes);
    return bytes;
}
