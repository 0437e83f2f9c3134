#include "Cipher.h"
#include "EngineError.h"
#include "OutputChunk.h"
#include "ProgressPoints.h"
#include <algorithm>
#include <bit>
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

// For the common token, 1 to 9 digits and then a space within the next 16 bytes
// (which must exist): its value and the byte after its space. Null otherwise, and
// the caller parses the token the careful way.
inline const std::uint8_t* PlainNumber(const std::uint8_t* at, std::int32_t& value) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto spaces =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
    // Digits are the bytes whose distance from '0', taken unsigned, is below 10.
    const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8('0' - 128));
    const auto digits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(shifted, _mm_set1_epi8(-128 + 10))));
    if (spaces == 0)
        return nullptr;
    const int length = std::countr_zero(spaces);
    const unsigned wanted = (1u << length) - 1u;
    if (length == 0 || length > 9 || (digits & wanted) != wanted)
        return nullptr;
#else
    int length = 0;
    while (length < 10 && IsDigit(at[length]))
        ++length;
    if (length == 0 || length > 9 || at[length] != ' ')
        return nullptr;
#endif
    std::int32_t number = 0; // nine digits cannot overflow
    for (int k = 0; k < length; ++k)
        number = number * 10 + (at[k] - '0');
    value = number;
    return at + length + 1;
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
    // The fast parse looks 16 bytes ahead.
    const std::uint8_t* const fastEnd = total >= 16 ? end - 16 : begin;

    while (read < end) {
        const std::uint8_t* const token = read;
        std::int32_t distance;
        const std::uint8_t* next = read < fastEnd ? PlainNumber(read, distance) : nullptr;
        if (next == nullptr) {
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
            distance = CipherTokenValue(read, tokenEnd);
            next = tokenEnd == end ? end : tokenEnd + 1;
        }
        read = next;

        const std::int64_t position = ScanPosition(e, distance, length);
        if (position < 0 || position >= length) [[unlikely]] {
            chunk.Flush(cursor);
            RaiseOutsideKey(token, begin, distance, position, length);
        }
        *cursor++ = static_cast<char>(keyBytes[position]);
        e = position + 1;

        if (cursor == strideAt || read >= reportAt) [[unlikely]] {
            cursor = chunk.Flush(cursor);
            const std::int64_t readPoint = read - begin;
            progress.ShowPercent(DecoderPercent(total - readPoint, total));
            progress.PumpEvents();
            reportAt = begin + reports.After(readPoint);
        }
    }
    chunk.Flush(cursor);
}
