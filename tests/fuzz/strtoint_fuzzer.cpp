// TryStrToInt against an independent model of the start number field's rules:
// leading spaces, then a signed decimal in the 32-bit range, or "$", "x", "X",
// "0x" or "0X" and hexadecimal digits that fit in 32 bits (a bit pattern).
// Nothing else, not even a trailing space.
#include "FuzzSupport.h"
#include "engine/StrToInt.h"
#include <optional>
#include <string_view>

namespace {

int DigitValue(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// Digits of `base` filling all of `text`, as a value no larger than `limit`.
std::optional<std::uint64_t> Digits(std::string_view text, int base, std::uint64_t limit) {
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::optional<std::int32_t> Model(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            const auto value = Digits(text.substr(prefix.size()), 16, 0xFFFFFFFFull);
            if (!value)
                return std::nullopt;
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
        }
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto value = Digits(text, 10, negative ? 2147483648ull : 2147483647ull);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*value)
                                              : static_cast<std::int64_t>(*value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto actual = TryStrToInt(text);
    const auto expected = Model(text);
    FUZZ_CHECK(actual.has_value() == expected.has_value());
    if (actual)
        FUZZ_CHECK(*actual == *expected);
    return 0;
}
