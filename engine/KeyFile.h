#pragma once
#include "Limits.h"
#include <array>
#include <cstdint>
#include <string>

// A key in memory: KeySize bytes of capacity, the first KeyLength of them are key.
// 231 KB: callers keep it on the heap (std::make_unique<KeyBuffer>()).
struct KeyBuffer {
    std::array<std::uint8_t, KeySize> bytes{};
    std::int32_t KeyLength = 0;
};

// Fills a full-size key from the system's cryptographic generator.
void GenerateKey(KeyBuffer& key);

// Key file: a little-endian signed 32-bit length, then that many key bytes.
// `path` is the file system's own byte string.
// SaveKeyFile creates the file with mode 0600 (or takes an existing one under an
// exclusive lock, truncates it and sets 0600), checks every write and the close,
// and fsyncs before returning.
void SaveKeyFile(const std::string& path, const KeyBuffer& key);

// Fails with EngineError for a file that cannot be opened (or is locked by a running
// operation), one shorter than 4 bytes, a length below 0 or above KeySize, and a file
// holding fewer key bytes than its length says. Bytes after the key are never read.
void LoadKeyFile(const std::string& path, KeyBuffer& key);
