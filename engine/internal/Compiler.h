#pragma once
// What the engine's hot loops ask of the compiler, in one place: GCC and Clang
// spell it with attributes and builtins, any other compiler gets the plain
// meaning (the code is correct without every one of these, only slower).

#if defined(__GNUC__)
// Kept out of line: inlined into a large caller, a loop's state would live on the stack.
#define ZANDREL_NOINLINE __attribute__((noinline))
// For a small lambda in a hot loop that the compiler would otherwise call.
#define ZANDREL_ALWAYS_INLINE __attribute__((always_inline))
// Pointers whose memory no other pointer of the call reaches.
#define ZANDREL_RESTRICT __restrict
#else
#define ZANDREL_NOINLINE
#define ZANDREL_ALWAYS_INLINE
#define ZANDREL_RESTRICT
#endif

// The SIMD switch: 1 where SSE2 is there (every x86-64), with its intrinsics.
#if defined(__SSE2__)
#define ZANDREL_SSE2 1
#include <emmintrin.h>
#else
#define ZANDREL_SSE2 0
#endif

// Code for processors with AVX2 or AVX-512, chosen at run time: GCC and
// Clang on x86 compile a function for them by its target attribute, whatever the
// build's own baseline. Not on Windows, where GCC does not align the stack for
// the 32-byte registers that such a function may spill.
#if ZANDREL_SSE2 && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) &&             \
    !defined(_WIN32)
#define ZANDREL_AVX2 1
#define ZANDREL_AVX2_CODE __attribute__((target("avx2")))
#include <immintrin.h>
inline bool ProcessorHasAvx2() {
    return __builtin_cpu_supports("avx2");
}
// And those with AVX-512 and its compress of bytes and 16-bit lanes.
#define ZANDREL_AVX512 1
#define ZANDREL_AVX512_CODE __attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt")))
inline bool ProcessorHasAvx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("popcnt");
}
#else
#define ZANDREL_AVX2 0
#define ZANDREL_AVX512 0
#endif

// Brings the cache line at `at` in for reading; a hint only.
inline void PrefetchForRead(const void* at) {
#if defined(__GNUC__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}
