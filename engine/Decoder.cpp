#include "Cipher.h"
#include "EngineError.h"
#include "OutputChunk.h"
#include "ProgressPoints.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

[[noreturn]] void RaiseByteZero(const std::uint8_t* at, const std::uint8_t* begin) {
    throw EngineError("cipher text offset " + std::to_string(at - begin) +
                      ": byte 0 inside a number");
}

[[noreturn]] void RaiseOutsideKey(const std::uint8_t* token, const std::uint8_t* begin,
                                  std::int32_t distance, std::int64_t position,
                                  std::int32_t length) {
    throw EngineError("cipher text offset " + std::to_string(token - begin) + ": the number " +
                      std::to_string(distance) + " leads to key position " +
                      std::to_string(position) + ", outside the key of " + std::to_string(length) +
                      " bytes");
}

// The value of 1 to 8 decimal digits at `at`, with 8 bytes readable there, without
// a branch on their number: the digits are moved to the top of one word, the bytes
// below them reading as leading zeros, and combined pairwise.
inline std::uint32_t DigitsValue(const std::uint8_t* at, int length) {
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
        for (int k = 0; k < length; ++k)
            value = value * 10 + static_cast<std::uint32_t>(at[k] - '0');
        return value;
    }
}

// The 64 bytes at `at`, sorted: bit k of `spaces` is set when byte k is a space,
// bit k of `others` when it is neither a space nor a digit.
struct WindowClasses {
    std::uint64_t spaces;
    std::uint64_t others;
};

inline WindowClasses ClassifyWindow(const std::uint8_t* at) {
    std::uint64_t spaces = 0, digits = 0;
#if defined(__SSE2__)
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

} // namespace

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

void DecodeCipherText(const KeyBuffer& key, std::span<const std::uint8_t> cipherText,
                      OutputSink& output, ProgressSink& progress) {
    if (cipherText.empty())
        throw EngineError("not a cipher text: the file is empty");
    const std::int32_t length = key.KeyLength;
    if (length < 0 || length > KeySize)
        throw EngineError("key length " + std::to_string(length) + " is outside 0 ... " +
                          std::to_string(KeySize));

    const auto total = static_cast<std::int64_t>(cipherText.size());
    const std::uint8_t* const begin = cipherText.data();
    const std::uint8_t* const end = begin + total;
    const std::uint8_t* const keyBytes = key.bytes.data();

    const std::uint8_t* headerEnd = TokenEnd(begin, end);
    if (headerEnd < end && *headerEnd == 0)
        RaiseByteZero(headerEnd, begin);
    std::int64_t e = CipherTokenValue(begin, headerEnd);
    if (headerEnd == end)
        return; // the header alone, without its space
    const std::uint8_t* read = headerEnd + 1;

    OutputChunk chunk(output);
    char* cursor = chunk.begin();
    // One decoded byte per number: the cursor counts the numbers since the last
    // report, and a report every ProgressStride of them also keeps the chunk from
    // filling up.
    static_assert(ProgressStride <= OutputChunk::Capacity);
    char* const strideAt = chunk.begin() + ProgressStride;
    DecoderReportPoints reports(total);
    // Every number moves the read point on, so the first one passes this point.
    const std::uint8_t* reportAt = read;

    // The byte for the number `distance` of the token at `token`, with the read
    // point now at `after`. Inlined into both parsing paths: a call per number would
    // cost as much as the parsing.
    const auto decode = [&](std::int32_t distance, const std::uint8_t* token,
                            const std::uint8_t* after) __attribute__((always_inline)) {
        const std::int64_t position = ScanPosition(e, distance, length);
        if (position < 0 || position >= length) [[unlikely]] {
            chunk.Flush(cursor);
            RaiseOutsideKey(token, begin, distance, position, length);
        }
        *cursor++ = static_cast<char>(keyBytes[position]);
        e = position + 1;
        if (cursor == strideAt || after >= reportAt) [[unlikely]] {
            cursor = chunk.Flush(cursor);
            const std::int64_t readPoint = after - begin;
            progress.ShowPercent(DecoderPercent(total - readPoint, total));
            progress.PumpEvents();
            reportAt = begin + reports.After(readPoint);
        }
    };

    // Windows of 64 bytes, plus the 8 that a number's digits are read with.
    const std::uint8_t* const lastWindow = total >= 72 ? end - 72 : begin;
    while (read < end) {
        if (read <= lastWindow) {
            // The tokens that end in this window before any byte other than a digit
            // or a space: plain numbers, found by the bits of the window's spaces
            // instead of one byte after the other.
            const WindowClasses classes = ClassifyWindow(read);
            const std::uint64_t beforeOthers =
                classes.others == 0 ? ~std::uint64_t{0}
                                    : (std::uint64_t{1} << std::countr_zero(classes.others)) - 1;
            const std::uint8_t* const window = read;
            unsigned start = 0;
            for (std::uint64_t spaces = classes.spaces & beforeOthers; spaces != 0;
                 spaces &= spaces - 1) {
                const auto space = static_cast<unsigned>(std::countr_zero(spaces));
                const unsigned digits = space - start;
                if (digits > 8)
                    break; // longer than any distance: the careful way below
                const std::int32_t distance =
                    digits == 0 ? 0
                                : static_cast<std::int32_t>(
                                      DigitsValue(window + start, static_cast<int>(digits)));
                const std::uint8_t* const token = window + start;
                start = space + 1;
                decode(distance, token, window + start);
            }
            read = window + start;
            if (start != 0)
                continue;
        }

        // One token the careful way: anything may stand in it, and it may be the
        // last one, without its space.
        const std::uint8_t* const token = read;
        const std::uint8_t* tokenEnd = TokenEnd(read, end);
        if (tokenEnd < end && *tokenEnd == 0) {
            chunk.Flush(cursor);
            RaiseByteZero(tokenEnd, begin);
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
        decode(CipherTokenValue(token, tokenEnd), token, read);
    }
    chunk.Flush(cursor);
}
