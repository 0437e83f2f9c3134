#pragma once
#include <cstddef>
#include <cstdint>

// Fills `data` from the operating system's cryptographic generator (getrandom on
// Linux, BCryptGenRandom on Windows). Raises EngineError if the system refuses.
void FillSecureRandom(std::uint8_t* data, std::size_t count);
