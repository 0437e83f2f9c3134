#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The start number field's conversion: after leading spaces, a decimal integer
// with optional sign in the signed 32-bit range, or an unsigned hexadecimal one
// introduced by "$", "x", "X", "0x" or "0X" that fits in 32 bits (taken as a bit
// pattern). Anything else, the empty text and trailing spaces included, fails.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// "'<text>' is not a valid integer value"
std::string InvalidIntegerMessage(std::string_view text);
