#pragma once
#include "engine/Limits.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A key in memory: KeySize bytes of capacity, the first KeyLength of them are key.
// 231 KB: callers keep it on the heap (std::make_unique<KeyBuffer>()).
struct KeyBuffer {
    std::array<std::uint8_t, KeySize> bytes{};
    std::int32_t KeyLength = 0;
};

// Fills `count` bytes at `data` with random bytes, or raises.
using RandomFill = std::function<void(std::uint8_t* data, std::size_t count)>;

// A full-size key of bytes from `fill` (the caller's cryptographic generator).
void GenerateKey(KeyBuffer& key, const RandomFill& fill);

// The key file format: a little-endian signed 32-bit length, then that many key
// bytes; whatever follows is not part of the key. Reading and writing files is the
// key-file module's (keyfile/KeyFileStore.h); the engine only turns bytes into a key
// and back. Every refusal is an EngineError of kind KeyFormat (KeyLength for a length
// outside 0 ... KeySize), without a file name.
inline constexpr std::size_t KeyLengthFieldBytes = 4;

// The length a key file announces, from its first bytes (all of them, up to 4).
std::int32_t ParseKeyLength(std::span<const std::uint8_t> field);
// `key` gets the key of a whole key file's bytes; it is left empty (length 0) when
// the bytes hold none.
void ParseKey(std::span<const std::uint8_t> bytes, KeyBuffer& key);
// The bytes of the key file that holds `key`.
std::vector<std::uint8_t> SerializeKey(const KeyBuffer& key);
