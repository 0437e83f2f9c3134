#include "engine/internal/CipherTextParser.h"
#include "engine/Cipher.h"
#include "engine/internal/Compiler.h"
#include <algorithm>
#include <bit>
#include <cstring>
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

#if ZANDREL_SSE2
// The kernels of the parse's stretch of plain numbers: for each of the 64 bytes
// at `at`, the value of the digits that end there, up
// to four of them, in 16 bits: the number of a token of at most four digits at
// its last byte, and 0 at a space. Reads the three bytes before `at` too. Any
// byte other than a digit or a space gives nonsense for the tokens it is in,
// and for no other.
struct Sse2Kernel {
    static constexpr bool Exists = true;
    static constexpr bool Packs = false;
    ZANDREL_ALWAYS_INLINE static void EndingValues64(const std::uint8_t* at,
                                                     std::uint16_t* values) {
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i zero = _mm_set1_epi8('0');
        const __m128i hundred = _mm_set1_epi16(100);
        // The digit `back` bytes before each byte, as long as no space lies
        // between them: 0 otherwise. `spaced` gathers where one does.
        __m128i spaced;
        const auto digitBack = [&](const std::uint8_t* from, int back) ZANDREL_ALWAYS_INLINE {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from - back));
            const __m128i isSpace = _mm_cmpeq_epi8(bytes, space);
            spaced = back == 0 ? isSpace : _mm_or_si128(spaced, isSpace);
            return _mm_andnot_si128(spaced, _mm_sub_epi8(bytes, zero));
        };
        // Ten times digits of 9 at most, in bytes: eight times and twice over,
        // shifted in 16-bit lanes without a bit crossing into the next byte.
        const auto tenTimes = [](__m128i digits) ZANDREL_ALWAYS_INLINE {
            return _mm_add_epi8(_mm_slli_epi16(digits, 3), _mm_slli_epi16(digits, 1));
        };
        for (int k = 0; k < 4; ++k) {
            const std::uint8_t* const from = at + 16 * k;
            const __m128i ones = digitBack(from, 0);
            const __m128i tens = digitBack(from, 1);
            const __m128i hundreds = digitBack(from, 2);
            const __m128i thousands = digitBack(from, 3);
            const __m128i low = _mm_add_epi8(ones, tenTimes(tens));           // 0 ... 99
            const __m128i high = _mm_add_epi8(hundreds, tenTimes(thousands)); // 0 ... 99
            const __m128i none = _mm_setzero_si128();
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(values + 16 * k),
                _mm_add_epi16(_mm_unpacklo_epi8(low, none),
                              _mm_mullo_epi16(_mm_unpacklo_epi8(high, none), hundred)));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(values + 16 * k + 8),
                _mm_add_epi16(_mm_unpackhi_epi8(low, none),
                              _mm_mullo_epi16(_mm_unpackhi_epi8(high, none), hundred)));
        }
    }
};
#endif

#if ZANDREL_AVX2
// The same with 32 bytes a step, on processors that have AVX2 (chosen at run time).
struct Avx2Kernel {
    static constexpr bool Exists = true;
    static constexpr bool Packs = false;
    ZANDREL_AVX2_CODE ZANDREL_ALWAYS_INLINE static __m256i DigitBack(const std::uint8_t* from,
                                                                     int back, __m256i& spaced) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from - back));
        const __m256i isSpace = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' '));
        spaced = back == 0 ? isSpace : _mm256_or_si256(spaced, isSpace);
        return _mm256_andnot_si256(spaced, _mm256_sub_epi8(bytes, _mm256_set1_epi8('0')));
    }
    ZANDREL_AVX2_CODE ZANDREL_ALWAYS_INLINE static __m256i TenTimes(__m256i digits) {
        return _mm256_add_epi8(_mm256_slli_epi16(digits, 3), _mm256_slli_epi16(digits, 1));
    }
    // A call of its own: code for AVX2 cannot be inlined into the parse, which
    // is compiled for every processor.
    ZANDREL_AVX2_CODE static void EndingValues64(const std::uint8_t* at, std::uint16_t* values) {
        // Pairs of bytes (ones and tens, hundreds and thousands combined) times
        // 1 and 100, summed into 16 bits.
        const __m256i weights = _mm256_set1_epi16(1 + (100 << 8));
        for (int k = 0; k < 2; ++k) {
            const std::uint8_t* const from = at + 32 * k;
            __m256i spaced;
            const __m256i ones = DigitBack(from, 0, spaced);
            const __m256i tens = DigitBack(from, 1, spaced);
            const __m256i hundreds = DigitBack(from, 2, spaced);
            const __m256i thousands = DigitBack(from, 3, spaced);
            const __m256i low = _mm256_add_epi8(ones, TenTimes(tens));
            const __m256i high = _mm256_add_epi8(hundreds, TenTimes(thousands));
            // Unpacking works within each half of 16 bytes: the halves are put
            // back in order on the way out.
            const __m256i first = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(low, high), weights);
            const __m256i second = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(low, high), weights);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + 32 * k),
                                _mm256_permute2x128_si256(first, second, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + 32 * k + 16),
                                _mm256_permute2x128_si256(first, second, 0x31));
        }
    }
};
#endif

#if ZANDREL_AVX512
// GCC's own AVX-512 headers start some results from an undefined register, which
// its -Wuninitialized takes for a fault in the caller.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// With AVX-512 (and its compress of 16-bit lanes), the numbers themselves: the
// value of the digits that end before each byte worked out for all 64 at once,
// then those before a space packed together and stored, with no work per number.
struct Avx512Kernel {
    static constexpr bool Exists = true;
    static constexpr bool Packs = true;
    // The digit `back` bytes before each byte, as long as no space lies
    // between: 0 otherwise. At a space, the digits of the token before it.
    ZANDREL_AVX512_CODE ZANDREL_ALWAYS_INLINE static __m512i
    DigitBack(const std::uint8_t* at, int back, __mmask64& spaced) {
        const __m512i bytes = _mm512_loadu_si512(at - back);
        spaced |= _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' '));
        return _mm512_maskz_sub_epi8(~spaced, bytes, _mm512_set1_epi8('0'));
    }
    ZANDREL_AVX512_CODE ZANDREL_ALWAYS_INLINE static __m512i TenTimes(__m512i digits) {
        return _mm512_add_epi8(_mm512_slli_epi16(digits, 3), _mm512_slli_epi16(digits, 1));
    }
    // A half of the stretch: its values in 16-bit lanes, those before a space
    // packed together and stored widened to 32 bits. Returns how many.
    ZANDREL_AVX512_CODE ZANDREL_ALWAYS_INLINE static unsigned
    PackHalf(__m256i low, __m256i high, __mmask32 ends, std::int32_t* out) {
        const __m512i values = _mm512_add_epi16(
            _mm512_cvtepu8_epi16(low),
            _mm512_mullo_epi16(_mm512_cvtepu8_epi16(high), _mm512_set1_epi16(100)));
        const __m512i packed = _mm512_maskz_compress_epi16(ends, values);
        _mm512_storeu_si512(out, _mm512_cvtepu16_epi32(_mm512_castsi512_si256(packed)));
        _mm512_storeu_si512(out + 16, _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(packed, 1)));
        return static_cast<unsigned>(_mm_popcnt_u32(ends));
    }
    // Writes the number of the token before every space that `ends` marks, in
    // order, at `out`, and returns how many; may write up to 64 values there.
    // Reads the four bytes before `at` too.
    ZANDREL_AVX512_CODE static unsigned PlainNumbers(const std::uint8_t* at, std::uint64_t ends,
                                                     std::int32_t* out) {
        __mmask64 spaced = 0;
        const __m512i ones = DigitBack(at, 1, spaced);
        const __m512i tens = DigitBack(at, 2, spaced);
        const __m512i hundreds = DigitBack(at, 3, spaced);
        const __m512i thousands = DigitBack(at, 4, spaced);
        const __m512i low = _mm512_add_epi8(ones, TenTimes(tens));           // 0 ... 99
        const __m512i high = _mm512_add_epi8(hundreds, TenTimes(thousands)); // 0 ... 99
        const unsigned first = PackHalf(_mm512_castsi512_si256(low), _mm512_castsi512_si256(high),
                                        static_cast<__mmask32>(ends), out);
        const unsigned second =
            PackHalf(_mm512_extracti64x4_epi64(low, 1), _mm512_extracti64x4_epi64(high, 1),
                     static_cast<__mmask32>(ends >> 32), out + first);
        const unsigned written = first + second;
        return written;
    }
};
#pragma GCC diagnostic pop
#endif

// Where none exists: every stretch goes one number after the other.
struct NoKernel {
    static constexpr bool Exists = false;
    static constexpr bool Packs = false;
    static void EndingValues64(const std::uint8_t*, std::uint16_t*) {}
};

} // namespace

void ParsedTokens::Reserve(std::size_t textBytes) {
    if (capacity < textBytes) {
        values.reset(new std::int32_t[textBytes]);
        readPoints.reset(new std::uint32_t[textBytes / NumbersPerReadPoint + 1]);
        capacity = textBytes;
    }
}

std::size_t ParsedTokens::SkipTokens(std::size_t at, std::size_t tokens) const {
    // The calling thread asks this at every report, for up to a group of
    // numbers: sixteen bytes at a time, their spaces counted, and the one the
    // count ends at found by its bit.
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

namespace {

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

// The fastest the processor runs, chosen once.
Parse BestParse() {
    for (const ParseKernel kernel : {ParseKernel::Avx512, ParseKernel::Avx2, ParseKernel::Sse2})
        if (const Parse parse = ParseFor(kernel))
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
