#pragma once
#include "engine/KeyFile.h"
#include "engine/Sinks.h"
#include <cstdint>
#include <span>

// The cipher's one rule, written out plainly: the key position examined at step s
// of a scan that began at p, for a key of length L, is p + s while p + s <= L,
// otherwise s itself. Formed in 64 bits; the caller tests the result against
// 0 ... L - 1. The engine's loops use faster forms of it of their own (the
// encoder's Scan over a key index, the decoder's position pass), which the tests
// hold to this rule and to a step-by-step model.
constexpr std::int64_t ScanPosition(std::int64_t p, std::int64_t s, std::int32_t L) {
    return p + s <= L ? p + s : s;
}

// Writes the decimal start offset and one space.
void WriteCipherHeader(OutputSink& output, std::int32_t startOffset);

// Writes one distance ("%i ") per input byte. Raises EngineError for a byte that
// the scan cannot reach; everything before it has been handed to `output`.
void EncodeBytes(const KeyBuffer& key, std::span<const std::uint8_t> input,
                 std::int32_t startOffset, OutputSink& output, ProgressSink& progress);

// Writes one byte per number of the cipher text. Raises EngineError for a position
// outside the key, a byte 0 inside a token, and a text that is no cipher text
// (empty, or without a single space).
void DecodeCipherText(const KeyBuffer& key, std::span<const std::uint8_t> cipherText,
                      OutputSink& output, ProgressSink& progress);

// The number conversion of the decoder for one token [begin, end): leading bytes
// 9 to 13 skipped, optional sign, digits wrapping modulo 2^32, rest ignored.
std::int32_t CipherTokenValue(const std::uint8_t* begin, const std::uint8_t* end);
