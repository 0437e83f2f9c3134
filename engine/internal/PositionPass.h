#pragma once
// The decoder's sequential stage, on the calling thread: the running key position
// through a window's numbers, in order. The rule is that of ScanPosition
// (Cipher.h) for the step the number gives: position e + f while e + f <= L,
// otherwise f itself; a position outside 0 ... L - 1 ends the decoding.
//
// Two ways, chosen by RunPlan: with two workers the pass gathers each number's key
// byte as it goes (PassGathering); with many it moves by groups of numbers and
// leaves the bytes to a worker (PassByGroups, then GatherKeyBytes).
#include "engine/internal/Compiler.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// Numbers per group of the position pass: a group without a wrap past the key's
// end costs the pass one add and two compares.
inline constexpr std::size_t GroupSize = 64;

// Per group of GroupSize numbers, from the parse, side by side: what the pass reads
// of a group without a wrap, in one cache line for four groups.
struct GroupSummary {
    std::int64_t sum;   // of every number plus one: how far a plain group moves
    std::int32_t first; // the first number
    bool plain;         // every number lies in 0 ... L - 1
};

// The summaries of numbers [0, count), on the worker that parsed them.
void SumGroups(const std::int32_t* values, std::size_t count, std::int64_t keyLength,
               std::vector<GroupSummary>& summaries);

// The sequential pass over the numbers [from, to) with the running position at
// `position`, one add and one compare per number in the common case; with `Gather`,
// the key byte at each position goes to out[j]. Returns the first number whose
// position falls outside the key, or `to`; `position` is then the one before it.
// Kept out of line: inlined into its caller, its running position would live on
// the stack.
template <bool Gather>
ZANDREL_NOINLINE std::size_t
PassThrough(const std::int32_t* ZANDREL_RESTRICT values, std::size_t from, std::size_t to,
            const std::uint8_t* ZANDREL_RESTRICT keyBytes, std::int64_t length,
            std::uint8_t* ZANDREL_RESTRICT out, std::int64_t& position) {
    std::int64_t e = position;
    std::size_t j = from;
    for (; j < to; ++j) {
        const std::int32_t f = values[j];
        std::int64_t q = e + f;
        if (static_cast<std::uint64_t>(q) >= static_cast<std::uint64_t>(length)) [[unlikely]] {
            if (q <= length || f < 0 || f >= length)
                break;
            q = f; // past the end the position is the number itself
        }
        if constexpr (Gather)
            out[j] = keyBytes[q];
        e = q + 1;
    }
    position = e;
    return j;
}

// The pass that gathers the key bytes of numbers [0, count) into out as it goes.
inline std::size_t PassGathering(const std::int32_t* values, std::size_t count,
                                 const std::uint8_t* keyBytes, std::int64_t length,
                                 std::uint8_t* out, std::int64_t& position) {
    return PassThrough<true>(values, 0, count, keyBytes, length, out, position);
}

// The pass by groups over numbers [0, count): the running position before every
// group into groupStarts, a whole group at a time where no number in it wraps
// past the key's end, number by number elsewhere. Returns the first number outside
// the key, or count; `position` is then the one before it.
std::size_t PassByGroups(const std::int32_t* values, std::size_t count,
                         const std::vector<GroupSummary>& summaries, std::int64_t length,
                         std::vector<std::int64_t>& groupStarts, std::int64_t& position);

// The key bytes of numbers [from, to) into out, group by group from the running
// positions PassByGroups found: on workers, after the pass, a part of the window
// each. `from` is the first number of a group.
void GatherKeyBytes(const std::int32_t* values, std::size_t from, std::size_t to,
                    const std::vector<std::int64_t>& groupStarts, const std::uint8_t* keyBytes,
                    std::int64_t length, std::uint8_t* out);
