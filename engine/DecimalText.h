#pragma once
#include <cstdint>

// Decimal text without the C library's formatting machinery: the encoder writes
// one number per input byte, so this sits in its inner loop.

inline constexpr int MaxDecimalChars = 20; // "-9223372036854775808" or 2^64 - 1

// Writes the shortest decimal form of `value` at `out`; returns the end.
inline char* AppendDecimal(char* out, std::uint64_t value) {
    static constexpr char Pairs[] = "00010203040506070809"
                                    "10111213141516171819"
                                    "20212223242526272829"
                                    "30313233343536373839"
                                    "40414243444546474849"
                                    "50515253545556575859"
                                    "60616263646566676869"
                                    "70717273747576777879"
                                    "80818283848586878889"
                                    "90919293949596979899";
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
