#include "engine/internal/CipherTextParser.h"
#include "engine/internal/Compiler.h"
#include <algorithm>
#include <bit>

// The read points the parse keeps, one per NumbersPerReadPoint numbers, and the
// scans of the text that find the others.

void ParsedTokens::Reserve(std::size_t textBytes) {
    if (capacity < textBytes) {
        values.reset(new std::int32_t[textBytes]);
        readPoints.reset(new std::uint32_t[textBytes / NumbersPerReadPoint + 1]);
        capacity = textBytes;
    }
}

std::size_t ParsedTokens::SkipTokens(std::size_t at, std::size_t tokens) const {
    // The calling thread asks this at percentage reports and failures, for up
    // to a group of numbers: sixteen bytes at a time, their spaces counted, and
    // the one the count ends at found by its bit.
#if ZANDREL_SSE2
    const __m128i space = _mm_set1_epi8(' ');
    for (; at + 16 <= size; at += 16) {
        const __m128i isSpace =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at)), space);
        const __m128i halves =
            _mm_sad_epu8(_mm_and_si128(isSpace, _mm_set1_epi8(1)), _mm_setzero_si128());
        const auto here =
            static_cast<std::size_t>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
        if (here < tokens) {
            tokens -= here;
            continue;
        }
        auto spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
        for (; tokens > 1; --tokens)
            spaces &= spaces - 1;
        return at + static_cast<std::size_t>(std::countr_zero(spaces)) + 1;
    }
#endif
    for (; at < size; ++at)
        if (text[at] == ' ' && --tokens == 0)
            return at + 1;
    return size;
}

std::size_t ParsedTokens::After(std::size_t token) const {
    const std::size_t group = token / NumbersPerReadPoint;
    if (token % NumbersPerReadPoint == NumbersPerReadPoint - 1 || token + 1 == count)
        return readPoints[group];
    const std::size_t groupStart = group == 0 ? firstValueStart : readPoints[group - 1];
    return SkipTokens(groupStart, token - group * NumbersPerReadPoint + 1);
}

std::size_t ParsedTokens::FirstReaching(std::size_t from, std::size_t to,
                                        std::uint64_t threshold) const {
    if (from >= to)
        return to;
    // The groups that end before the threshold go by their read points.
    const std::uint32_t* const groupsEnd = readPoints.get() + (to - 1) / NumbersPerReadPoint + 1;
    const std::uint32_t* const group = std::lower_bound(
        static_cast<const std::uint32_t*>(readPoints.get()) + from / NumbersPerReadPoint, groupsEnd,
        threshold, [](std::uint32_t point, std::uint64_t t) { return point < t; });
    if (group == groupsEnd)
        return to;
    std::size_t token =
        std::max(from, static_cast<std::size_t>(group - readPoints.get()) * NumbersPerReadPoint);
    for (std::size_t at = TokenStart(token); token < to; ++token) {
        at = SkipTokens(at, 1);
        if (at >= threshold)
            return token;
    }
    return to;
}
