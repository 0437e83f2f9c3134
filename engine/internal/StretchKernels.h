#pragma once
// The kernels of the parse's stretch of plain numbers (CipherTextParser.cpp),
// one per instruction set; the parse picks the fastest the processor runs once.
// A stretch is 64 bytes of digits and spaces whose tokens have four digits at
// most, the bytes before it readable and its first byte a token's.
//
// Each offers Exists and Packs. A kernel that packs (PlainNumbers) writes the
// stretch's numbers itself; the others give the value that ends at each byte
// (EndingValues64), which the parse copies out at every space.
#include "engine/internal/Compiler.h"
#include <cstdint>

#if ZANDREL_SSE2
// For each of the 64 bytes at `at`, the value of the digits that end there, up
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
        return first + second;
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
