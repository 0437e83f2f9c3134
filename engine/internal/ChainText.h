#pragma once
// The encoder's chain of scans over a stretch of input, and the text it writes:
// the pieces that workers and the ordered writer share. The scans follow the rule
// of ScanPosition (Cipher.h), in the fast form of KeyMatchIndex.
#include "engine/internal/Compiler.h"
#include "engine/internal/DecimalText.h"
#include "engine/internal/KeyMatchIndex.h"
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

struct Match {
    std::int64_t position; // Length() or more when the scan fails
    std::int64_t distance; // the step count at the match
};

// The whole scan from p: the stretch p ... L - 1 (steps while p + s <= L, the
// position L itself passed over), then the stretch of positions equal to the step
// count, L - p + 1 ... L - 1, which begins at 0 when p > L and is empty when p <= 0.
// Positions both stretches cover are met in the first one, as the step order has it.
// Requires L > 0.
inline Match Scan(const KeyMatchIndex::View& key, std::int64_t p, std::uint8_t value) {
    const std::int64_t length = key.Length();
    if (p < length) {
        const std::int64_t position = key.FirstAtOrAfter(std::max<std::int64_t>(p, 0), value);
        if (position < length) [[likely]]
            return {position, position - p};
    }
    const std::int64_t from = p > length ? 0 : length - p + 1;
    if (p <= 0 || from >= length)
        return {length, 0};
    const std::int64_t position = key.FirstAtOrAfter(from, value);
    return {position, position};
}

// One byte's scan from the chain at q (0 <= q <= L): its distance, and q moved
// past its match. Returns false, q unchanged, when the scan cannot reach it.
ZANDREL_ALWAYS_INLINE inline bool NextMatch(const KeyMatchIndex::View& scanner, std::int64_t& q,
                                            std::uint8_t value, std::int64_t& distance) {
    const std::int64_t length = scanner.Length();
    std::int64_t position = q < length ? scanner.FirstAtOrAfter(q, value) : length;
    distance = position - q;
    if (position >= length) [[unlikely]] {
        const Match match = Scan(scanner, q, value);
        if (match.position >= length)
            return false;
        position = match.position;
        distance = match.distance;
    }
    q = position + 1;
    return true;
}

// Encodes bytes [from, to) with the chain at p (0 <= p <= L): one distance and its
// space per byte at `cursor`, 7 bytes each at most, with 8 bytes of room after the
// last. Returns the index of the first byte the scan cannot reach, or `to`; p and
// cursor are then those after the last byte encoded.
inline std::size_t EncodeRange(const KeyMatchIndex::View& index, const ShortNumberTexts& texts,
                               const std::uint8_t* bytes, std::size_t from, std::size_t to,
                               std::int64_t& p, char*& cursor) {
    // A copy the text stores cannot alias, so that it stays in registers.
    const KeyMatchIndex::View scanner = index;
    const std::int64_t length = scanner.Length();
    const std::size_t last = to - 1;
    std::int64_t q = p;
    char* out = cursor;
    std::size_t i = from;
    for (; i < to; ++i) {
        // The next bytes are known already: fetch the table entries their scans will
        // read while this one runs. Those scans start past this byte's match, so
        // past q; the third one typically a few hundred positions further on.
        scanner.Prefetch(q, bytes[std::min(i + 1, last)]);
        scanner.Prefetch(q, bytes[std::min(i + 2, last)]);
        scanner.Prefetch(std::min(q + 256, length), bytes[std::min(i + 3, last)]);
        std::int64_t distance;
        if (!NextMatch(scanner, q, bytes[i], distance))
            break;
        out = texts.AppendWithSpace(out, static_cast<std::uint64_t>(distance));
    }
    p = q;
    cursor = out;
    return i;
}

// One of the two chains that EncodeTwoRanges runs: its next byte, its position
// and where its text goes on.
struct ChainLane {
    const std::uint8_t* bytes;
    std::int64_t p;
    char* cursor;
};

// How many bytes past the `count` of each lane EncodeTwoRanges reads.
inline constexpr std::size_t TwoRangesReadAhead = 2;

// The next `count` bytes of both lanes, each encoded as EncodeRange would, for as
// long as both reach every byte; returns how many bytes that was, the lanes moved
// past them. One chain's time per byte is the latency of its table reads, one
// waiting for the other; two independent chains in one loop keep two in flight.
// Reads TwoRangesReadAhead bytes past each lane's `count`, to fetch ahead.
inline std::size_t EncodeTwoRanges(const KeyMatchIndex::View& index, const ShortNumberTexts& texts,
                                   ChainLane& a, ChainLane& b, std::size_t count) {
    const KeyMatchIndex::View scanner = index;
    const std::uint8_t* const ZANDREL_RESTRICT aBytes = a.bytes;
    const std::uint8_t* const ZANDREL_RESTRICT bBytes = b.bytes;
    std::int64_t qa = a.p, qb = b.p;
    char* aOut = a.cursor;
    char* bOut = b.cursor;
    std::size_t i = 0;
    for (; i < count; ++i) {
        scanner.Prefetch(qa, aBytes[i + 1]);
        scanner.Prefetch(qb, bBytes[i + 1]);
        scanner.Prefetch(qa, aBytes[i + 2]);
        scanner.Prefetch(qb, bBytes[i + 2]);
        std::int64_t nextA = qa, nextB = qb, distanceA, distanceB;
        if (!NextMatch(scanner, nextA, aBytes[i], distanceA) ||
            !NextMatch(scanner, nextB, bBytes[i], distanceB)) [[unlikely]]
            break;
        aOut = texts.AppendWithSpace(aOut, static_cast<std::uint64_t>(distanceA));
        bOut = texts.AppendWithSpace(bOut, static_cast<std::uint64_t>(distanceB));
        qa = nextA;
        qb = nextB;
    }
    a = {aBytes + i, qa, aOut};
    b = {bBytes + i, qb, bOut};
    return i;
}

enum class ChainStop { None, Unreachable, TooFar };

// Checkpoint c of a window's chain holds the chain's position before byte
// c * CheckpointStride of the window, and the offset of that byte's number from
// the text's beginning: where two chains are compared, and where the text of a byte is found
// again. Every chain has checkpoint 0, and one for every stride it began.
inline constexpr std::size_t CheckpointStride = 64;
struct Checkpoint {
    std::int64_t p;
    std::size_t offset; // into the text
};

// One window's chain: its text, checkpoints and where it stopped. A worker's
// result, and the writer's scratch while it fixes one up. The text may begin
// part-way into its buffer (`lead`): a chain joined at its front by another
// one's text keeps the rest of its own text where it was written.
struct ChainText {
    std::unique_ptr<char[]> text; // the buffer
    std::size_t capacity = 0;
    std::size_t lead = 0; // where the text begins in the buffer
    char* cursor = nullptr;
    std::vector<Checkpoint> checkpoints;
    std::int64_t startP = 0; // before the first byte
    std::int64_t endP = 0;   // after the last byte encoded
    std::size_t encoded = 0; // bytes encoded: all, or up to the one that stopped the chain
    ChainStop stop = ChainStop::None;
    std::int64_t failedScanFrom = 0; // Unreachable: where the failing scan began
    std::int64_t tooFarDistance = 0; // TooFar: the first distance, beyond 32 bits

    // The most a text begins into its buffer when it is written (EncoderChain).
    static constexpr std::size_t MostLead = std::size_t{16} << 10;

    // Room for `count` bytes' text after a lead: 7 per byte, 11 for a first
    // byte, and the 8 that a number is copied with. Only what the text touches
    // is memory.
    void Reserve(std::size_t count) {
        const std::size_t need = 7 * count + 32 + MostLead;
        if (capacity < need) {
            text.reset(new char[need]);
            capacity = need;
        }
        checkpoints.reserve(count / CheckpointStride + 1);
    }
    void Clear() {
        lead = 0;
        cursor = text.get();
        checkpoints.clear();
        encoded = 0;
        stop = ChainStop::None;
    }
    char* Begin() const { return text.get() + lead; }
    std::size_t Length() const { return static_cast<std::size_t>(cursor - Begin()); }
    void AddCheckpoint(std::int64_t p) { checkpoints.push_back({p, Length()}); }
    void StopUnreachable(std::size_t at, std::int64_t scanFrom) {
        stop = ChainStop::Unreachable;
        encoded = at;
        failedScanFrom = scanFrom;
        endP = scanFrom;
    }
    void StopTooFar(std::int64_t distance) {
        stop = ChainStop::TooFar;
        encoded = 0;
        tooFarDistance = distance;
    }

    // Encodes bytes [from, count) of the window from p, adding the checkpoints of
    // the strides it begins. Before each, `meets(c, p)` may stop the run: then it
    // returns c, and the chain's end is its caller's to set. Otherwise it runs to
    // the end of the bytes, or to the first byte it cannot reach, and returns
    // nothing.
    template <typename Meets>
    std::optional<std::size_t> EncodeStrides(const KeyMatchIndex::View& scanner,
                                             const ShortNumberTexts& texts,
                                             const std::uint8_t* bytes, std::size_t from,
                                             std::size_t count, std::int64_t p, Meets&& meets) {
        for (std::size_t at = from; at < count;) {
            const std::size_t to = std::min((at / CheckpointStride + 1) * CheckpointStride, count);
            if (at % CheckpointStride == 0) {
                if (meets(at / CheckpointStride, p))
                    return at / CheckpointStride;
                AddCheckpoint(p);
            }
            const std::size_t stopped = EncodeRange(scanner, texts, bytes, at, to, p, cursor);
            if (stopped < to) {
                StopUnreachable(stopped, p);
                return std::nullopt;
            }
            at = to;
        }
        encoded = count;
        endP = p;
        return std::nullopt;
    }
    void Encode(const KeyMatchIndex::View& scanner, const ShortNumberTexts& texts,
                const std::uint8_t* bytes, std::size_t from, std::size_t count, std::int64_t p) {
        EncodeStrides(scanner, texts, bytes, from, count, p,
                      [](std::size_t, std::int64_t) { return false; });
    }

    // The text offset just after the number of byte `index` (< encoded).
    std::size_t TextEndAfter(std::size_t index) const {
        const std::size_t after = index + 1;
        if (after == encoded)
            return Length();
        const std::size_t c = after / CheckpointStride;
        const char* at = Begin() + checkpoints[c].offset;
        const char* end = AfterSpaces(at, after - c * CheckpointStride);
        return static_cast<std::size_t>(end - Begin());
    }

private:
    // Just after the `count`-th space from `at`, which the text holds. The text's
    // room past its end lets a 16-byte load run over it.
    static const char* AfterSpaces(const char* at, std::size_t count) {
        if (count == 0)
            return at;
#if ZANDREL_SSE2
        const __m128i space = _mm_set1_epi8(' ');
        for (;; at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space)));
            const auto found = static_cast<std::size_t>(std::popcount(spaces));
            if (found >= count) {
                for (; count > 1; --count)
                    spaces &= spaces - 1;
                return at + std::countr_zero(spaces) + 1;
            }
            count -= found;
        }
#else
        for (; count > 0; ++at)
            count -= *at == ' ';
        return at;
#endif
    }
};
