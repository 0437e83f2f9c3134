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

// The decimal texts of 0 ... 9999, each followed by its space, ready to be copied
// as one 8-byte word: a random key puts nearly every distance below 10000.
class ShortNumberTexts {
public:
    static constexpr std::uint64_t Count = 10000;

    ShortNumberTexts() {
        for (std::uint64_t value = 0; value < Count; ++value) {
            Entry& entry = entries_[value];
            char* end = AppendDecimal(entry.chars, value);
            *end++ = ' ';
            entry.chars[7] = static_cast<char>(end - entry.chars);
        }
    }

    // The decimal text of `value` and one space at `out`, which needs 8 bytes of
    // room; returns the end.
    char* AppendWithSpace(char* out, std::uint64_t value) const {
        if (value < Count) [[likely]] {
            // The length comes out of the word already loaded: reading it from the
            // table again after the store would make every number wait for it.
            std::uint64_t word;
            std::memcpy(&word, entries_[value].chars, 8);
            std::memcpy(out, &word, 8);
            const auto lastByte =
                std::endian::native == std::endian::little ? word >> 56 : word & 0xFF;
            return out + lastByte;
        }
        out = AppendDecimal(out, value);
        *out = ' ';
        return out + 1;
    }

private:
    struct alignas(8) Entry {
        char chars[8]; // text and space, then padding; the last byte holds the length
    };
    Entry entries_[Count];
};

inline const ShortNumberTexts& TheShortNumberTexts() {
    static const ShortNumberTexts texts;
    return texts;
}
