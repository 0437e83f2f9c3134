// TryStrToInt against an oracle written from the start number field's rules, not
// from the code: after any leading spaces, either a signed decimal in the 32-bit
// range, or "$", "x", "X", "0x" or "0X" and hexadecimal digits that fit in 32 bits
// (a bit pattern). Nothing else, not even a trailing space.
//
// The oracle matches the whole text against one pattern per form, then decides the
// range by comparing digit strings (no arithmetic that could overflow), and only
// then converts with the standard library.
#include "rules/StrToInt.h"
#include "tests/fuzz/FuzzSupport.h"
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace {

const std::regex DecimalForm("^ *([+-]?)([0-9]+)$");
const std::regex HexadecimalForm("^ *(\\$|0[xX]|[xX])([0-9A-Fa-f]+)$");

std::string WithoutLeadingZeros(const std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// Whether a decimal digit string (no leading zeros) is at most `limit`.
bool AtMost(const std::string& digits, const std::string& limit) {
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

std::optional<std::int32_t> Oracle(const std::string& text) {
    std::smatch parts;
    if (std::regex_match(text, parts, DecimalForm)) {
        const bool negative = parts[1] == "-";
        const std::string digits = WithoutLeadingZeros(parts[2]);
        if (!AtMost(digits, negative ? "2147483648" : "2147483647"))
            return std::nullopt;
        const long long magnitude = std::stoll(digits);
        return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    }
    if (std::regex_match(text, parts, HexadecimalForm)) {
        const std::string digits = WithoutLeadingZeros(parts[2]);
        if (digits.size() > 8)
            return std::nullopt;
        return static_cast<std::int32_t>(
            static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16)));
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto actual = TryStrToInt(std::string_view(text));
    const auto expected = Oracle(text);
    FUZZ_CHECK(actual.has_value() == expected.has_value());
    if (actual)
        FUZZ_CHECK(*actual == *expected);
    return 0;
}
