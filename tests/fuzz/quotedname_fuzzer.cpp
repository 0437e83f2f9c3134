// The quoting of file names in messages, over arbitrary bytes: what comes out is
// plain UTF-8 text without control characters, quoting it again changes nothing, a
// plain name comes out as it went in, and a quoted one reads back, as a shell reads
// '...' and $'...', to exactly the bytes it stands for.
#include "rules/QuotedName.h"
#include "tests/fuzz/FuzzSupport.h"
#include <optional>
#include <string>
#include <string_view>

namespace {

// Whether `text` is UTF-8 with no C0, DEL or C1 control character.
bool IsPlain(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
        if (length == 0 || at + length > text.size())
            return false;
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        if (point < 0x20 || (point >= 0x7F && point <= 0x9F))
            return false;
        at += length;
    }
    return true;
}

// The bytes a shell reads from a word made of '...', \' and $'...' parts.
std::optional<std::string> ReadBack(std::string_view word) {
    std::string bytes;
    std::size_t at = 0;
    while (at < word.size()) {
        if (word.substr(at, 2) == "\\'") {
            bytes += '\'';
            at += 2;
        } else if (word[at] == '\'') {
            const std::size_t end = word.find('\'', at + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            bytes.append(word.substr(at + 1, end - at - 1));
            at = end + 1;
        } else if (word.substr(at, 2) == "$'") {
            at += 2;
            while (at < word.size() && word[at] != '\'') {
                if (word[at] != '\\' || at + 1 >= word.size())
                    return std::nullopt;
                const char escape = word[at + 1];
                const std::string_view letters = "abtnvfr";
                if (const std::size_t letter = letters.find(escape);
                    letter != std::string_view::npos) {
                    bytes += static_cast<char>(7 + letter);
                    at += 2;
                } else if (at + 3 < word.size() && escape >= '0' && escape <= '3') {
                    int value = 0;
                    for (std::size_t i = 1; i <= 3; ++i) {
                        const char digit = word[at + i];
                        if (digit < '0' || digit > '7')
                            return std::nullopt;
                        value = value * 8 + (digit - '0');
                    }
                    bytes += static_cast<char>(value);
                    at += 4;
                } else {
                    return std::nullopt;
                }
            }
            if (at >= word.size())
                return std::nullopt;
            ++at;
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string shown = QuotedName(name);

    FUZZ_CHECK(IsPlain(shown));
    FUZZ_CHECK(QuotedName(shown) == shown);
    if (IsPlain(name)) {
        FUZZ_CHECK(shown == name);
    } else {
        const std::optional<std::string> read = ReadBack(shown);
        FUZZ_CHECK(read.has_value());
        FUZZ_CHECK(*read == name);
    }
    return 0;
}
