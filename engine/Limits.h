#pragma once
#include <cstdint>

// Bytes in every created key, capacity of a key in memory, modulus of the start offset.
inline constexpr std::int32_t KeySize = 231072;
// Modulus of a drawn start number; the largest start number the encrypt command accepts.
inline constexpr std::int32_t StartNumberLimit = 231001;

// The start offset written as the cipher text's header: the start number modulo
// KeySize, truncated toward zero (so it keeps the start number's sign).
constexpr std::int32_t StartOffsetFor(std::int32_t startNumber) {
    return startNumber % KeySize;
}
