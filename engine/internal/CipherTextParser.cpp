#include "engine/internal/CipherTextParser.h"
#include "engine/Cipher.h"
#include "engine/internal/Compiler.h"
#include "engine/internal/StretchKernels.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <string>

namespace {

bool IsDigit(std::uint8_t c) {
    return static_cast<unsigned>(c - '0') < 10u;
}
bool IsLeadingWhiteSpace(std::uint8_t c) {
    return c >= 9 && c <= 13;
}

// The first space or byte 0 in [from, end), or end.
const std::uint8_t* TokenEnd(const std::uint8_t* from, const std::uint8_t* end) {
    while (from < end && *from != ' ' && *from != 0)
        ++from;
    return from;
}

// The value of 1 to 8 decimal digits at `at`, with 8 bytes readable there, without
// a branch on their number: the digits are moved to the top of one word, the bytes
// below them reading as leading zeros, and combined pairwise.
inline std::uint32_t DigitsValue(const std::uint8_t* at, unsigned length) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        // The bytes after the digits borrow only from those above them, shifted out.
        word = (word - 0x3030303030303030u) << (8 * (8 - length));
        word = word * 10 + (word >> 8); // pairs of digits in every other byte
        constexpr std::uint64_t Pairs = 0x000000FF000000FFu;
        word = ((word & Pairs) * (100 + (1000000ull << 32)) +
                ((word >> 16) & Pairs) * (1 + (10000ull << 32))) >>
               32;
        return static_cast<std::uint32_t>(word);
    } else {
        std::uint32_t value = 0;
        for (unsigned k = 0; k < length; ++k)
            value = value * 10 + static_cast<std::uint32_t>(at[k] - '0');
        return value;
    }
}

// The 64 bytes at `at`, sorted: bit k of `spaces` is set when byte k is a space,
// bit k of `others` when it is neither a space nor a digit.
struct ByteClasses {
    std::uint64_t spaces;
    std::uint64_t others;
};

inline ByteClasses Classify64(const std::uint8_t* at) {
    std::uint64_t spaces = 0, digits = 0;
#if ZANDREL_SSE2
    const __m128i space = _mm_set1_epi8(' ');
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
        // Digits are the bytes whose distance from '0', taken unsigned, is below 10.
        const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0' - 128));
        const auto isSpace =
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space)));
        const auto isDigit = static_cast<std::uint16_t>(
            _mm_movemask_epi8(_mm_cmplt_epi8(fromZero, _mm_set1_epi8(-128 + 10))));
        spaces |= std::uint64_t{isSpace} << (16 * k);
        digits |= std::uint64_t{isDigit} << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
        spaces |= std::uint64_t{at[k] == ' '} << k;
        digits |= std::uint64_t{IsDigit(at[k])} << k;
    }
#endif
    return {spaces, ~(spaces | digits)};
}

template <typename Kernel>
ZANDREL_ALWAYS_INLINE inline void ParseWith(const std::uint8_t* const begin, const std::size_t size,
                                            const bool header, ParsedTokens& parsed) {
    parsed.count = 0;
    parsed.text = begin;
    parsed.size = size;
    parsed.headerAlone = false;
    parsed.zeroAt.reset();
    const std::uint8_t* const end = begin + size;
    const std::uint8_t* read = begin;
    if (header) {
        const std::uint8_t* headerEnd = TokenEnd(begin, end);
        if (headerEnd < end && *headerEnd == 0) {
            parsed.zeroAt = static_cast<std::size_t>(headerEnd - begin);
            return;
        }
        parsed.headerValue = CipherTokenValue(begin, headerEnd);
        if (headerEnd == end) {
            parsed.headerAlone = true; // without its space
            return;
        }
        read = headerEnd + 1;
    }
    parsed.firstValueStart = static_cast<std::size_t>(read - begin);
    std::int32_t* const valueOut = parsed.values.get();
    std::uint32_t* const readPointOut = parsed.readPoints.get();
    std::size_t count = 0;
    // A group's read point is written once its last number is in.
    const auto pointAt = [&](std::size_t group, const std::uint8_t* after) ZANDREL_ALWAYS_INLINE {
        readPointOut[group] = static_cast<std::uint32_t>(after - begin);
    };
    const auto add = [&](std::int32_t value, const std::uint8_t* after) {
        valueOut[count] = value;
        if (++count % NumbersPerReadPoint == 0)
            pointAt(count / NumbersPerReadPoint - 1, after);
    };

    // Stretches of 64 bytes, plus the 8 that a number's digits are read with.
    const std::uint8_t* const lastStretch = size >= 72 ? end - 72 : begin;
    while (read < end) {
        if (read <= lastStretch && size >= 72) {
            // The tokens that end in this stretch before any byte other than a
            // digit or a space: plain numbers, found by the bits of the stretch's
            // spaces instead of one byte after the other.
            const ByteClasses classes = Classify64(read);
            const std::uint64_t beforeOthers =
                classes.others == 0 ? ~std::uint64_t{0}
                                    : (std::uint64_t{1} << std::countr_zero(classes.others)) - 1;
            const std::uint8_t* const stretch = read;
            const std::uint64_t plainSpaces = classes.spaces & beforeOthers;
            const std::size_t countBefore = count;
            unsigned tokenStart = 0;
            // Where no token of the stretch has more than four digits (those of
            // any key of random bytes, but for one in millions), every number
            // is read from the values that end at each byte, worked out for
            // the whole stretch at once: no work per number but its copy.
            const std::uint64_t nonSpaces = ~classes.spaces;
            const std::uint64_t afterFour = nonSpaces & (nonSpaces << 1) & (nonSpaces << 2) &
                                            (nonSpaces << 3) & (nonSpaces << 4);
            if (Kernel::Exists && stretch - begin >= 4 && ((afterFour << 1) & plainSpaces) == 0) {
                if constexpr (Kernel::Packs) {
                    // The 64 values it may write fit: there are no more numbers
                    // than bytes before the stretch, and the text goes on for
                    // 72 bytes after its start.
                    count += Kernel::PlainNumbers(stretch, plainSpaces, valueOut + count);
                } else {
                    // ending[1 + k]: the value that ends at byte k; ending[0],
                    // that of the empty token before a space at the stretch's start.
                    std::uint16_t ending[1 + 64];
                    ending[0] = 0;
                    Kernel::EndingValues64(stretch, ending + 1);
                    for (std::uint64_t spaces = plainSpaces; spaces != 0; spaces &= spaces - 1)
                        valueOut[count++] = ending[static_cast<unsigned>(std::countr_zero(spaces))];
                }
                tokenStart = 64 - static_cast<unsigned>(std::countl_zero(plainSpaces));
            } else
                for (std::uint64_t spaces = plainSpaces; spaces != 0; spaces &= spaces - 1) {
                    const auto space = static_cast<unsigned>(std::countr_zero(spaces));
                    const unsigned digits = space - tokenStart;
                    if (digits > 8)
                        break; // longer than any distance: the careful way below
                    const std::int32_t distance =
                        digits == 0
                            ? 0
                            : static_cast<std::int32_t>(DigitsValue(stretch + tokenStart, digits));
                    tokenStart = space + 1;
                    valueOut[count++] = distance;
                }
            // A stretch holds 64 numbers at most, so it ends one group at most:
            // its point is found here, once, rather than a branch or a store
            // for every number (each cost as much as the point saves).
            if (count / NumbersPerReadPoint != countBefore / NumbersPerReadPoint) {
                std::uint64_t spaces = plainSpaces;
                for (std::size_t k =
                         count / NumbersPerReadPoint * NumbersPerReadPoint - countBefore;
                     k > 1; --k)
                    spaces &= spaces - 1;
                pointAt(count / NumbersPerReadPoint - 1, stretch + std::countr_zero(spaces) + 1);
            }
            read = stretch + tokenStart;
            if (tokenStart != 0)
                continue;
        }

        // One token the careful way: anything may stand in it, and it may be the
        // last one, without its space.
        const std::uint8_t* const token = read;
        const std::uint8_t* tokenEnd = TokenEnd(read, end);
        if (tokenEnd < end && *tokenEnd == 0) {
            parsed.zeroAt = static_cast<std::size_t>(tokenEnd - begin);
            break;
        }
        if (tokenEnd == end) {
            // A last token without its space: a line break an editor added is no
            // number; anything else counts like any other token.
            const std::uint8_t* c = read;
            while (c < end && IsLeadingWhiteSpace(*c))
                ++c;
            if (c == end)
                break;
        }
        read = tokenEnd == end ? end : tokenEnd + 1;
        add(CipherTokenValue(token, tokenEnd), read);
    }
    // Whichever way the parse ended, `read` stands after the last number.
    if (count % NumbersPerReadPoint != 0)
        pointAt(count / NumbersPerReadPoint, read);
    parsed.count = count;
}

#if ZANDREL_SSE2
void ParseWithSse2(const std::uint8_t* begin, std::size_t size, bool header, ParsedTokens& parsed) {
    ParseWith<Sse2Kernel>(begin, size, header, parsed);
}
#endif
#if ZANDREL_AVX2
void ParseWithAvx2(const std::uint8_t* begin, std::size_t size, bool header, ParsedTokens& parsed) {
    ParseWith<Avx2Kernel>(begin, size, header, parsed);
}
#endif
#if ZANDREL_AVX512
void ParseWithAvx512(const std::uint8_t* begin, std::size_t size, bool header,
                     ParsedTokens& parsed) {
    ParseWith<Avx512Kernel>(begin, size, header, parsed);
}
#endif
void ParseOneByOne(const std::uint8_t* begin, std::size_t size, bool header, ParsedTokens& parsed) {
    ParseWith<NoKernel>(begin, size, header, parsed);
}

using Parse = void (*)(const std::uint8_t*, std::size_t, bool, ParsedTokens&);

Parse ParseFor(ParseKernel kernel) {
    switch (kernel) {
    case ParseKernel::OneByOne:
        return ParseOneByOne;
#if ZANDREL_SSE2
    case ParseKernel::Sse2:
        return ParseWithSse2;
#endif
#if ZANDREL_AVX2
    case ParseKernel::Avx2:
        return ProcessorHasAvx2() ? ParseWithAvx2 : nullptr;
#endif
#if ZANDREL_AVX512
    case ParseKernel::Avx512:
        return ProcessorHasAvx512() ? ParseWithAvx512 : nullptr;
#endif
    default:
        return nullptr;
    }
}

// The fastest the processor runs, chosen once: one by one always does.
Parse BestParse() {
    for (auto kernel = std::rbegin(ParseKernels); kernel != std::rend(ParseKernels); ++kernel)
        if (const Parse parse = ParseFor(*kernel))
            return parse;
    return ParseOneByOne;
}

} // namespace

bool ParseKernelRuns(ParseKernel kernel) {
    return ParseFor(kernel) != nullptr;
}

void ParseCipherTextWith(ParseKernel kernel, const std::uint8_t* text, std::size_t size,
                         bool header, ParsedTokens& parsed) {
    ParseFor(kernel)(text, size, header, parsed);
}

void ParseCipherText(const std::uint8_t* text, std::size_t size, bool header,
                     ParsedTokens& parsed) {
    static const Parse best = BestParse();
    best(text, size, header, parsed);
}

std::vector<std::uint8_t> ShortTokenFor(const std::uint8_t* begin, const std::uint8_t* end) {
    const std::uint8_t* at = begin;
    while (at < end && IsLeadingWhiteSpace(*at))
        ++at;
    if (at == end)
        return begin == end ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>{'\t'};
    std::string text;
    if (*at == '+' || *at == '-')
        text += static_cast<char>(*at++);
    if (at == end)
        return {text.begin(), text.end()};
    std::uint32_t value = 0;
    for (; at < end && IsDigit(*at); ++at)
        value = value * 10u + static_cast<std::uint32_t>(*at - '0');
    text += std::to_string(value);
    if (at < end)
        text += 'x'; // the digits have ended: whatever follows is ignored
    return {text.begin(), text.end()};
}

const std::uint8_t* LastSpaceIn(const std::uint8_t* bytes, std::size_t count) {
    // memrchr is not everywhere.
    for (const std::uint8_t* p = bytes + count; p != bytes;)
        if (*--p == ' ')
            return p;
    return nullptr;
}

std::int32_t CipherTokenValue(const std::uint8_t* begin, const std::uint8_t* end) {
    while (begin < end && IsLeadingWhiteSpace(*begin))
        ++begin;
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';
    std::uint32_t value = 0; // wraps modulo 2^32, as the conversion does
    for (; begin < end && IsDigit(*begin); ++begin)
        value = value * 10u + static_cast<std::uint32_t>(*begin - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}
