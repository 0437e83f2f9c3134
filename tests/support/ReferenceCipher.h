#pragma once
// The encoder and the decoder written out step by step, one key position per
// step, as plainly as the rules read. The fast engine is checked against these,
// by the engine tests and by the fuzz targets alike.
#include "engine/KeyFile.h"
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ReferenceResult {
    std::string output;                  // everything produced before any failure
    std::optional<std::size_t> failedAt; // the input byte (or token start) that failed
    // The decoder's failure for a text that is no cipher text at all: empty, or
    // without a single space (failedAt is then 0).
    bool notCipherText = false;
    // The decoder's key position outside the key that failedAt's number leads to.
    std::optional<std::int64_t> failedKeyPosition;
};

inline std::int64_t ReferencePosition(std::int64_t p, std::int64_t s, std::int64_t length) {
    return p + s <= length ? p + s : s;
}

// The distances, each followed by a space; the header is not included. Gives up
// (nothing) once `maxSteps` key positions have been looked at, for callers that
// cannot wait for a slow case.
inline std::optional<ReferenceResult> ReferenceEncodeWithin(const KeyBuffer& key,
                                                            std::span<const std::uint8_t> input,
                                                            std::int32_t startOffset,
                                                            std::int64_t maxSteps) {
    const std::int64_t length = key.KeyLength;
    ReferenceResult result;
    std::int64_t p = startOffset;
    for (std::size_t i = 0; i < input.size(); ++i) {
        std::int64_t s = 0;
        for (;; ++s) {
            if (--maxSteps < 0)
                return std::nullopt;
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
        }
    }
    return result;
}

inline ReferenceResult ReferenceEncode(const KeyBuffer& key, std::span<const std::uint8_t> input,
                                       std::int32_t startOffset) {
    return *ReferenceEncodeWithin(key, input, startOffset,
                                  std::numeric_limits<std::int64_t>::max());
}

// Bytes 9 to 13 skipped, a sign, then digits in arithmetic modulo 2^32; the rest
// of the token is ignored.
inline std::int32_t ReferenceTokenValue(const std::uint8_t* begin, const std::uint8_t* end) {
    const std::uint8_t* c = begin;
    while (c != end && *c >= 9 && *c <= 13)
        ++c;
    bool negative = false;
    if (c != end && (*c == '+' || *c == '-'))
        negative = *c++ == '-';
    std::uint32_t value = 0;
    while (c != end && *c >= '0' && *c <= '9')
        value = value * 10 + static_cast<std::uint32_t>(*c++ - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

inline std::int32_t ReferenceTokenValue(const std::string& token) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(token.data());
    return ReferenceTokenValue(bytes, bytes + token.size());
}

// A window's tokens as the plain rule cuts them, each up to its space: its number
// and the index after its space; a last one without its space counts unless it is
// white space alone; a byte 0 ends the text (zeroAt).
struct ReferenceTokenList {
    std::vector<std::int32_t> values;
    std::vector<std::uint32_t> afters;
    std::optional<std::size_t> zeroAt;
};

inline ReferenceTokenList ReferenceTokens(std::span<const std::uint8_t> text) {
    ReferenceTokenList tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != 0)
            ++end;
        if (end < text.size() && text[end] == 0) {
            tokens.zeroAt = end;
            break;
        }
        bool blank = true;
        for (std::size_t k = at; k < end; ++k)
            blank &= text[k] >= 9 && text[k] <= 13;
        if (end == text.size() && blank)
            break;
        tokens.values.push_back(ReferenceTokenValue(text.data() + at, text.data() + end));
        at = end == text.size() ? end : end + 1;
        tokens.afters.push_back(static_cast<std::uint32_t>(at));
    }
    return tokens;
}

// The decoder with this program's choices where the format leaves one: a text
// that is empty or holds no space is no cipher text, and a last token without its
// space counts unless it is all white space.
inline ReferenceResult ReferenceDecode(const KeyBuffer& key, std::span<const std::uint8_t> text) {
    const std::int64_t length = key.KeyLength;
    ReferenceResult result;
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
            token += static_cast<char>(text[read++]);
        }
        const bool lastWithoutSpace = read == text.size();
        if (read < text.size())
            ++read;
        if (!e) {
            if (lastWithoutSpace)
                break; // the header is the whole text: no space in it
            e = ReferenceTokenValue(token);
            continue;
        }
        if (lastWithoutSpace && token.find_first_not_of("\t\n\v\f\r") == std::string::npos)
            break;
        const std::int32_t f = ReferenceTokenValue(token);
        const std::int64_t q = ReferencePosition(*e, f, length);
        if (q < 0 || q >= length) {
            result.failedAt = start;
            result.failedKeyPosition = q;
            return result;
        }
        result.output += static_cast<char>(key.bytes[static_cast<std::size_t>(q)]);
        e = q + 1;
    }
    if (!e) {
        result.failedAt = 0;
        result.notCipherText = true;
    }
    return result;
}

inline ReferenceResult ReferenceDecode(const KeyBuffer& key, const std::string& text) {
    return ReferenceDecode(
        key, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// What the engine's failure message names for an expected failure: the offset of
// the failing byte or token, or that the text is no cipher text.
inline std::string ReferenceFailureMark(const ReferenceResult& result) {
    if (result.notCipherText)
        return "not a cipher text";
    return "offset " + std::to_string(*result.failedAt) + ":";
}
