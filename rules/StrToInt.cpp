#include "rules/StrToInt.h"
#include <limits>

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// All of `digits` in the given base, as long as the value stays within `limit`.
std::optional<std::uint64_t> Digits(std::string_view digits, int base, std::uint64_t limit) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(start);

    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            // A bit pattern: values with the top bit set read as negative numbers.
            const auto pattern =
                Digits(text.substr(prefix.size()), 16, std::numeric_limits<std::uint32_t>::max());
            if (!pattern)
                return std::nullopt;
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*pattern));
        }
    }

    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    const auto magnitude = Digits(text, 10, limit);
    if (!magnitude)
        return std::nullopt;
    return static_cast<std::int32_t>(negative ? std::uint64_t{0} - *magnitude : *magnitude);
}

std::string InvalidIntegerMessage(std::string_view text) {
    // Appended into one string rather than joined with operator+, whose inlined copy
    // GCC 12 at -O2 wrongly reports as overlapping (-Wrestrict).
    constexpr std::string_view tail = "' is not a valid integer value";
    std::string message;
    message.reserve(1 + text.size() + tail.size());
    message.append("'").append(text).append(tail);
    return message;
}
