#pragma once
// The encoder and the decoder written out step by step, one key position per
// step, as plainly as the rules read. The fast engine is checked against these.
#include "engine/KeyFile.h"
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct ReferenceResult {
    std::string output;                  // everything produced before any failure
    std::optional<std::size_t> failedAt; // the input byte (or token start) that failed
};

inline std::int64_t ReferencePosition(std::int64_t p, std::int64_t s, std::int64_t length) {
    return p + s <= length ? p + s : s;
}

// The distances, each followed by a space; the header is not included.
inline ReferenceResult ReferenceEncode(const KeyBuffer& key, std::span<const std::uint8_t> input,
                                       std::int32_t startOffset) {
    const std::int64_t length = key.KeyLength;
    ReferenceResult result;
    std::int64_t p = startOffset;
    for (std::size_t i = 0; i < input.size(); ++i) {
        std::int64_t s = 0;
        for (;;) {
            const std::int64_t q = ReferencePosition(p, s, length);
            if (p + s > length && q >= length) {
                result.failedAt = i;
                return result;
            }
            if (q >= 0 && q < length && key.bytes[static_cast<std::size_t>(q)] == input[i]) {
                result.output += std::to_string(s) + " ";
                p = q + 1;
                break;
            }
            ++s;
        }
    }
    return result;
}

inline std::int32_t ReferenceTokenValue(const std::string& token) {
    std::size_t k = 0;
    while (k < token.size() && token[k] >= 9 && token[k] <= 13)
        ++k;
    bool negative = false;
    if (k < token.size() && (token[k] == '+' || token[k] == '-'))
        negative = token[k++] == '-';
    std::uint32_t value = 0;
    while (k < token.size() && token[k] >= '0' && token[k] <= '9')
        value = value * 10 + static_cast<std::uint32_t>(token[k++] - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// The decoder with this program's choices where the format leaves one: an empty
// text fails (failedAt 0), a last token without its space counts unless it is all
// white space.
inline ReferenceResult ReferenceDecode(const KeyBuffer& key, const std::string& text) {
    const std::int64_t length = key.KeyLength;
    ReferenceResult result;
    if (text.empty()) {
        result.failedAt = 0;
        return result;
    }
    std::size_t read = 0;
    std::optional<std::int64_t> e;
    while (read < text.size()) {
        const std::size_t start = read;
        std::string token;
        while (read < text.size() && text[read] != ' ') {
            if (text[read] == '\0') {
                result.failedAt = read;
                return result;
            }
            token += text[read++];
        }
        const bool lastWithoutSpace = read == text.size();
        if (read < text.size())
            ++read;
        if (!e) {
            e = ReferenceTokenValue(token);
            continue;
        }
        if (lastWithoutSpace && token.find_first_not_of("\t\n\v\f\r") == std::string::npos)
            break;
        const std::int32_t f = ReferenceTokenValue(token);
        const std::int64_t q = ReferencePosition(*e, f, length);
        if (q < 0 || q >= length) {
            result.failedAt = start;
            return result;
        }
        result.output += static_cast<char>(key.bytes[static_cast<std::size_t>(q)]);
        e = q + 1;
    }
    return result;
}
