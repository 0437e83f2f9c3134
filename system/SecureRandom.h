#pragma once
#include <cstddef>
#include <cstdint>

namespace zsys {

// Fills `data` from the operating system's cryptographic generator. Raises
// SystemError if the system refuses; there is no weaker fallback.
void FillSecureRandom(std::uint8_t* data, std::size_t count);

} // namespace zsys
