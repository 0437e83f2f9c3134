#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// Decimal text without the C library's formatting machinery: the encoder writes
// one number per input byte, so this sits in its inner loop.

inline constexpr int MaxDecimalChars = 20; // "-9223372036854775808" or 2^64 - 1

inline constexpr char DecimalPairs[] = "00010203040506070809"
                                       "10111213141516171819"
                                       "20212223242526272829"
                                       "30313233343536373839"
                                       "40414243444546474849"
                                       "50515253545556575859"
                                       "60616263646566676869"
                                       "70717273747576777879"
                                       "80818283848586878889"
                                       "90919293949596979899";

// Writes the shortest decimal form of `value` at `out`; returns the end.
inline char* AppendDecimal(char* out, std::uint64_t value) {
    const char* const Pairs = DecimalPairs;
    int digits = 1;
    for (std::uint64_t bound = 10; digits < 20 && value >= bound; bound *= 10)
        ++digits;
    char* const end = out + digits;
    char* p = end;
    while (value >= 100) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--p = Pairs[pair + 1];
        *--p = Pairs[pair];
    }
    if (value >= 10) {
        *--p = Pairs[value * 2 + 1];
        *--p = Pairs[value * 2];
    } else {
        *--p = static_cast<char>('0' + value);
    }
    return end;
}

inline char* AppendDecimal(char* out, std::int64_t value) {
    if (value >= 0)
        return AppendDecimal(out, static_cast<std::uint64_t>(value));
    *out++ = '-';
    return AppendDecimal(out, std::uint64_t{0} - static_cast<std::uint64_t>(value));
}

// The decimal form of `value` and one space; returns the end. Below 1000000, the
// encoder's usual case, without a branch on the number of digits: the six digits
// with leading zeros and the space are assembled in one word, shifted past the
// leading zeros and stored whole, so `out` needs 8 bytes of room.
inline char* AppendNumberAndSpace(char* out, std::uint64_t value) {
    if (std::endian::native != std::endian::little || value >= 1000000) [[unlikely]] {
        out = AppendDecimal(out, value);
        *out = ' ';
        return out + 1;
    }
    const auto pair = [](std::uint64_t twoDigits) {
        std::uint16_t chars;
        std::memcpy(&chars, DecimalPairs + 2 * twoDigits, 2);
        return std::uint64_t{chars};
    };
    const std::uint64_t word = pair(value / 10000) | pair(value / 100 % 100) << 16 |
                               pair(value % 100) << 32 | std::uint64_t{' '} << 48;
    const int digits =
        1 + (value > 9) + (value > 99) + (value > 999) + (value > 9999) + (value > 99999);
    // The first character in memory is the lowest byte of the word.
    const std::uint64_t shifted = word >> (8 * (6 - digits));
    std::memcpy(out, &shifted, 8);
    return out + digits + 1;
}
