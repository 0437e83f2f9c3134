#include "engine/internal/EncoderChain.h"
#include "engine/EngineError.h"
#include "engine/internal/DecimalText.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

// A guessed chain's run over warm-up bytes, a stride at a time: its text is
// dropped, `trail` (where kept) gets its position before every whole stride, and
// a byte it cannot reach starts a fresh guess after it.
struct WarmUpWalk {
    WarmUpWalk(const std::uint8_t* walked, std::size_t size, std::size_t more,
               std::vector<std::int64_t>* kept)
        : bytes(walked), count(size), readable(size + more), trail(kept) {
        // A stride that a fresh guess began inside keeps the position it had at its start.
        if (trail)
            trail->assign(count / CheckpointStride, GuessedStart);
    }
    WarmUpWalk(const WarmUpWalk&) = delete; // its cursor points into itself
    WarmUpWalk& operator=(const WarmUpWalk&) = delete;
    bool Done() const { return from >= count; }
    std::size_t StrideEnd() const {
        return std::min((from / CheckpointStride + 1) * CheckpointStride, count);
    }
    // Warm-up walks write no text that another one keeps.
    bool Crowds(const WarmUpWalk&) const { return false; }
    void Abandon() {}
    void BeginStride() {
        if (trail && from % CheckpointStride == 0 && from / CheckpointStride < trail->size())
            (*trail)[from / CheckpointStride] = p;
        cursor = scratch;
    }
    void EndStride(std::size_t stop, std::size_t to) {
        if (stop < to) {
            p = GuessedStart;
            from = stop + 1;
        } else {
            from = to;
        }
    }

    const std::uint8_t* bytes;
    std::size_t count;
    std::size_t readable; // from `bytes` on, the walk's and those after them
    std::vector<std::int64_t>* trail;
    std::size_t from = 0;
    std::int64_t p = GuessedStart;
    char* cursor = scratch;
    char scratch[CheckpointStride * (MaxDecimalChars + 1)];
};

// A chain's run over bytes whose text is kept, a stride at a time, with a
// checkpoint at the start of each (offsets from `base`), up to the end or to
// the first byte it cannot reach.
struct TextWalk {
    bool Done() const { return stopped || from >= count; }
    std::size_t StrideEnd() const {
        return std::min((from / CheckpointStride + 1) * CheckpointStride, count);
    }
    // Whether the next stride's text could reach that of `after`, which starts
    // further on in the same buffer.
    bool Crowds(const TextWalk& after) const { return cursor + MostStrideText > after.base; }
    // Drops the walk's text and checkpoints: its bytes are run again.
    void Abandon() {
        checkpoints->clear();
        from = count;
    }
    void BeginStride() {
        if (from % CheckpointStride == 0)
            checkpoints->push_back({p, static_cast<std::size_t>(cursor - base)});
    }

    // A stride's numbers, 7 bytes each at most, and the 8 that the last is copied with.
    static constexpr std::size_t MostStrideText = 7 * CheckpointStride + 8;
    void EndStride(std::size_t stop, std::size_t to) {
        from = stop;
        stopped = stop < to;
    }

    const std::uint8_t* bytes;
    std::size_t count;
    std::size_t readable; // from `bytes` on, the walk's and those after them
    std::int64_t p;
    const char* base;
    char* cursor;
    std::vector<Checkpoint>* checkpoints;
    std::size_t from = 0;
    bool stopped = false; // at byte `from`, scanned from p
};

// A join's run: a chain over bytes whose text is kept, from another chain's end,
// until it stands where the chain it joins stood at one of that one's
// checkpoints (`target`, numbered as the walk's strides), or up to the end or
// the first byte it cannot reach. A checkpoint counts only while this text has
// not reached the target's text there (offsets from `targetText`): from there
// on the target's text is kept. Its own checkpoints go to `checkpoints`,
// offsets from `base`. Where `end` is set, the walk pauses before its text
// could pass it; where `awaited` is, as soon as that window's end is there.
struct JoinWalk : TextWalk {
    bool Done() {
        if (stopped || met || paused || from >= count)
            return true;
        if (from % CheckpointStride != 0)
            return false;
        if (end && cursor + MostStrideText > end) {
            paused = true;
            return true;
        }
        const std::size_t k = from / CheckpointStride;
        met = k < target->size() && (*target)[k].p == p &&
              cursor + 8 <= targetText + (*target)[k].offset;
        if (!met && awaited && awaited->Find(awaitedWindow))
            paused = true;
        return met || paused;
    }
    // Its text never reaches a walk's it runs beside: `end` keeps it off.
    bool Crowds(const JoinWalk&) const { return false; }
    void Abandon() {}
    // The target's checkpoint where they met.
    std::size_t MetAt() const { return from / CheckpointStride; }

    const std::vector<Checkpoint>* target;
    const char* targetText;
    const char* end = nullptr;
    const ChainEnds* awaited = nullptr;
    std::uint64_t awaitedWindow = 0;
    bool met = false; // at the checkpoint before byte `from`
    bool paused = false;
};

template <typename Walk>
void RunStride(const KeyMatchIndex::View& scanner, const ShortNumberTexts& texts, Walk& walk,
               std::size_t done, std::size_t to) {
    walk.EndStride(
        EncodeRange(scanner, texts, walk.bytes, walk.from + done, to, walk.p, walk.cursor), to);
}

template <typename Walk>
void WalkAlone(const KeyMatchIndex::View& scanner, const ShortNumberTexts& texts, Walk& walk) {
    while (!walk.Done()) {
        walk.BeginStride();
        RunStride(scanner, texts, walk, 0, walk.StrideEnd());
    }
}

// Both walks, each as WalkAlone would run it, their strides side by side; but
// where `a`'s text would reach `b`'s, `b` is abandoned.
template <typename Walk>
void WalkTogether(const KeyMatchIndex::View& scanner, const ShortNumberTexts& texts, Walk& a,
                  Walk& b) {
    while (!a.Done() && !b.Done()) {
        if (a.Crowds(b)) {
            b.Abandon();
            break;
        }
        a.BeginStride();
        b.BeginStride();
        const std::size_t aTo = a.StrideEnd(), bTo = b.StrideEnd();
        ChainLane aLane{a.bytes + a.from, a.p, a.cursor}, bLane{b.bytes + b.from, b.p, b.cursor};
        // The loop reads ahead of both lanes: it leaves what is too near the end
        // of the bytes to the one-chain loop.
        const std::size_t ahead = std::min(a.readable - a.from, b.readable - b.from);
        const std::size_t both = EncodeTwoRanges(
            scanner, texts, aLane, bLane,
            std::min({aTo - a.from, bTo - b.from, ahead - std::min(ahead, TwoRangesReadAhead)}));
        a.p = aLane.p;
        a.cursor = aLane.cursor;
        b.p = bLane.p;
        b.cursor = bLane.cursor;
        RunStride(scanner, texts, a, both, aTo);
        RunStride(scanner, texts, b, both, bTo);
    }
    WalkAlone(scanner, texts, a);
    WalkAlone(scanner, texts, b);
}

// Where the second half's text starts in the window's buffer, in bytes per byte
// of the first half: a full random key's numbers take 3.6 bytes on average, a
// shorter key's fewer. The room Reserve keeps holds the second half's text
// after it (7 bytes a byte at most).
constexpr std::size_t SecondTextAt = 4;

// Windows shorter than twice this run as one chain.
constexpr std::size_t LeastHalf = 16 * CheckpointStride;

// Where a window that may be joined at its front writes its first half's text:
// the front join's text, from the buffer's start, has this much more than the
// window's own for the same bytes before they meet. Two chains' texts over the
// same bytes differ by some hundreds of bytes over a half of 256 KiB on a
// random key; the room lies in the gap before the second half's text
// (SecondTextAt), whose pages are touched anyway.
std::size_t FrontRoom(std::size_t half) {
    return std::min(ChainText::MostLead, half / 16);
}

// Where a window's second chain starts: a checkpoint, so that its checkpoints
// are the window's. 0 where the window runs as one chain.
std::size_t Half(std::size_t count) {
    const std::size_t half = count / 2 / CheckpointStride * CheckpointStride;
    return half < LeastHalf ? 0 : half;
}

// The front join, from the window before's expected end over the window, once
// the window's own chain is whole. Its text went to the buffer's start: where it
// meets the window's chain at checkpoint c, that text is moved to end where the
// window's text from c on begins, and the window's text begins there. Its text
// may have overwritten the window's before c, so once it runs it is the
// window's chain: where it never meets, its text is the window's.
void JoinFront(const KeyMatchIndex::View& scanner, const ShortNumberTexts& texts, std::size_t count,
               std::int64_t startP, JoinWalk& front, std::vector<Checkpoint>& frontCheckpoints,
               ChainText& chain) {
    if (!front.met) {
        // On over the rest of the window, and the window's chain now whole.
        front.count = count;
        front.end = nullptr;
        front.paused = false;
        front.targetText = chain.Begin();
        WalkAlone(scanner, texts, front);
    }
    char* const buffer = chain.text.get();
    const auto frontLength = static_cast<std::size_t>(front.cursor - buffer);
    if (!front.met) {
        chain.lead = 0;
        chain.cursor = front.cursor;
        chain.checkpoints.swap(frontCheckpoints);
        if (front.stopped) {
            chain.StopUnreachable(front.from, front.p);
        } else {
            chain.stop = ChainStop::None;
            chain.encoded = count;
            chain.endP = front.p;
        }
    } else {
        const std::size_t c = front.MetAt();
        const std::size_t from = chain.checkpoints[c].offset;
        const std::size_t lead = chain.lead + from - frontLength;
        std::memmove(buffer + lead, buffer, frontLength);
        for (std::size_t k = c; k < chain.checkpoints.size(); ++k)
            chain.checkpoints[k].offset = chain.checkpoints[k].offset - from + frontLength;
        std::copy_n(frontCheckpoints.begin(), c, chain.checkpoints.begin());
        chain.lead = lead;
    }
    chain.startP = startP;
}

} // namespace

EncoderChain::EncoderChain(const KeyBuffer& key, std::int32_t startOffset, std::size_t windowBytes)
    : key_(key), index_(key), scanner_(index_.Scanner()), startOffset_(startOffset),
      windowBytes_(windowBytes) {}

void EncoderChain::RunFirst(const std::uint8_t* bytes, std::size_t count, ChainText& chain,
                            ChainEnds* ends) const {
    EncodeFirst(bytes, count, chain);
    if (ends && chain.stop == ChainStop::None)
        ends->Publish(0, chain.endP);
}

void EncoderChain::EncodeFirst(const std::uint8_t* bytes, std::size_t count,
                               ChainText& chain) const {
    const ShortNumberTexts& texts = TheShortNumberTexts();
    chain.Clear();
    const std::int64_t p = startOffset_;
    chain.startP = p;
    chain.AddCheckpoint(p);
    const Match match = key_.KeyLength == 0 ? Match{0, 0} : Scan(scanner_, p, bytes[0]);
    if (key_.KeyLength == 0 || match.position >= scanner_.Length()) {
        chain.StopUnreachable(0, p);
        return;
    }
    if (match.distance > std::numeric_limits<std::int32_t>::max()) {
        chain.StopTooFar(match.distance);
        return;
    }
    chain.cursor = texts.AppendWithSpace(chain.cursor, static_cast<std::uint64_t>(match.distance));
    chain.Encode(scanner_, texts, bytes, 1, count, match.position + 1);
}

void EncoderChain::RunFrom(const std::uint8_t* bytes, std::size_t count, std::int64_t p,
                           ChainText& chain) const {
    if (const std::size_t half = Half(count); half > 0) {
        RunHalves(bytes, count, half, p, GuessedStart, chain);
        return;
    }
    chain.Clear();
    chain.startP = p;
    chain.Encode(scanner_, TheShortNumberTexts(), bytes, 0, count, p);
}

// A guessed window's chain runs after its warm-up as two halves (RunHalves); the
// second half's guess runs at the same time over as much of the end of the first.
void EncoderChain::RunGuessed(const std::uint8_t* warmUp, std::size_t warm,
                              const std::uint8_t* bytes, std::size_t count, ChainText& chain,
                              std::vector<std::int64_t>& trail, ChainEnds* ends,
                              std::uint64_t window) const {
    const ShortNumberTexts& texts = TheShortNumberTexts();
    const std::size_t half = Half(count);
    const Neighbours neighbours{ends, window};
    const Neighbours* const around = ends ? &neighbours : nullptr;
    WarmUpWalk firstWarmUp(warmUp, warm, 0, &trail);
    if (half == 0) {
        WalkAlone(scanner_, texts, firstWarmUp);
        RunFrom(bytes, count, firstWarmUp.p, chain);
        if (ends && chain.stop == ChainStop::None)
            ends->Publish(window, chain.endP);
        return;
    }
    if (warm == 0) {
        RunHalves(bytes, count, half, GuessedStart, GuessedStart, chain, around);
        return;
    }
    const std::size_t secondWarm = std::min(warm, half);
    WarmUpWalk secondWarmUp(bytes + half - secondWarm, secondWarm, count - half, nullptr);
    WalkTogether(scanner_, texts, firstWarmUp, secondWarmUp);
    RunHalves(bytes, count, half, firstWarmUp.p, secondWarmUp.p, chain, around);
}

// Bytes [0, half) run from firstP and [half, count) from secondP, side by side.
// Then the chain from the first half's end runs on over the second until it
// meets the second half's at a checkpoint (at once, where secondP came from a
// long enough warm-up), and the second half's text from there is kept. Beside
// that join, where `around` has the end of the window before, the front join
// runs from there (JoinFront).
void EncoderChain::RunHalves(const std::uint8_t* bytes, std::size_t count, std::size_t half,
                             std::int64_t firstP, std::int64_t secondP, ChainText& chain,
                             const Neighbours* around) const {
    const ShortNumberTexts& texts = TheShortNumberTexts();
    // The second half's text goes where the first half's most likely ends: only
    // the pages between the two are touched beyond those of the window's text
    // (at 7 bytes a byte, the most, it took a third more memory). Where the
    // first half's text would reach it, the second half is dropped and the
    // join runs it again.
    chain.Clear();
    chain.startP = firstP;
    if (around) {
        chain.lead = FrontRoom(half);
        chain.cursor = chain.Begin();
    }
    char* const secondText = chain.text.get() + SecondTextAt * half;
    std::vector<Checkpoint> secondCheckpoints;
    secondCheckpoints.reserve((count - half) / CheckpointStride + 1);
    TextWalk first{bytes, half, count, firstP, chain.Begin(), chain.cursor, &chain.checkpoints};
    TextWalk second{bytes + half, count - half, count - half,      secondP,
                    secondText,   secondText,   &secondCheckpoints};
    WalkTogether(scanner_, texts, first, second);
    chain.cursor = first.cursor;
    if (first.stopped) {
        chain.StopUnreachable(first.from, first.p);
        return;
    }

    // The window's end wherever the halves meet, for the next window.
    if (around && !secondCheckpoints.empty() && !second.stopped)
        around->ends->Publish(around->window, second.p);
    const ChainEnds* const ends = around && around->window > 0 ? around->ends : nullptr;
    const std::uint64_t previous = ends ? around->window - 1 : 0;
    std::optional<std::int64_t> before = ends ? ends->Find(previous) : std::nullopt;

    // A checkpoint of the second half counts only while the text written here
    // has not reached its text.
    char* const joinText = chain.cursor;
    JoinWalk join{{bytes + half, count - half, count - half, first.p, chain.Begin(), chain.cursor,
                   &chain.checkpoints},
                  &secondCheckpoints,
                  secondText};
    if (ends && !before) {
        // The window before is still at its halves: the join runs alone until
        // its end is there, or to its own end.
        join.awaited = ends;
        join.awaitedWindow = previous;
        WalkAlone(scanner_, texts, join);
        join.awaited = nullptr;
        join.paused = false;
        before = ends->Find(previous);
    }
    const bool joinsFront = before && *before != firstP;
    JoinWalk front{
        {bytes, half, count, before.value_or(firstP), chain.text.get(), chain.text.get(), nullptr},
        &chain.checkpoints,
        chain.Begin()};
    std::vector<Checkpoint> frontCheckpoints;
    if (joinsFront) {
        frontCheckpoints.reserve(count / CheckpointStride + 1);
        front.checkpoints = &frontCheckpoints;
        // Until the halves are joined, the front join's text stays short of theirs.
        front.end = joinText;
        WalkTogether(scanner_, texts, join, front);
    } else {
        WalkAlone(scanner_, texts, join);
    }
    chain.cursor = join.cursor;
    if (join.stopped) {
        chain.StopUnreachable(half + join.from, join.p);
    } else if (!join.met) {
        chain.encoded = count;
        chain.endP = join.p;
    } else {
        const std::size_t k = join.MetAt();
        const char* const tail = secondText + secondCheckpoints[k].offset;
        const std::size_t ours = chain.Length();
        const auto tailBytes = static_cast<std::size_t>(second.cursor - tail);
        std::memmove(chain.cursor, tail, tailBytes);
        chain.cursor += tailBytes;
        for (std::size_t j = k; j < secondCheckpoints.size(); ++j)
            chain.checkpoints.push_back(
                {secondCheckpoints[j].p,
                 secondCheckpoints[j].offset - secondCheckpoints[k].offset + ours});
        if (second.stopped) {
            chain.StopUnreachable(half + second.from, second.p);
        } else {
            chain.encoded = count;
            chain.endP = second.p;
        }
    }
    if (joinsFront)
        JoinFront(scanner_, texts, count, *before, front, frontCheckpoints, chain);
}

std::size_t EncoderChain::Fix(const std::uint8_t* bytes, std::size_t count, std::int64_t trueP,
                              ChainText& chain) {
    if (chain.startP == trueP)
        return 0;
    scratch_.Reserve(std::max(count, windowBytes_));
    scratch_.Clear();
    scratch_.startP = trueP;
    const auto met = scratch_.EncodeStrides(scanner_, TheShortNumberTexts(), bytes, 0, count, trueP,
                                            [&](std::size_t c, std::int64_t p) {
                                                return c < chain.checkpoints.size() &&
                                                       chain.checkpoints[c].p == p;
                                            });
    if (met)
        Splice(chain, *met);
    std::swap(scratch_, chain);
    return met ? std::min(count, *met * CheckpointStride) : count;
}

// The chains agree from checkpoint c on: the worker's text from there follows
// ours, and so does how and where it ended, a stop included.
void EncoderChain::Splice(ChainText& chain, std::size_t c) {
    const std::size_t tailFrom = chain.checkpoints[c].offset;
    const std::size_t ours = scratch_.Length();
    const std::size_t tail = chain.Length() - tailFrom;
    std::memcpy(scratch_.cursor, chain.Begin() + tailFrom, tail);
    scratch_.cursor += tail;
    for (std::size_t k = c; k < chain.checkpoints.size(); ++k)
        scratch_.checkpoints.push_back(
            {chain.checkpoints[k].p, chain.checkpoints[k].offset - tailFrom + ours});
    scratch_.encoded = chain.encoded;
    scratch_.stop = chain.stop;
    scratch_.failedScanFrom = chain.failedScanFrom;
    scratch_.tooFarDistance = chain.tooFarDistance;
    scratch_.endP = chain.endP;
}

void EncoderChain::RaiseStop(const ChainText& chain, std::uint8_t value,
                             std::int64_t offset) const {
    if (chain.stop == ChainStop::TooFar) {
        // Only a very negative start offset can go this far; the cipher text's
        // 32-bit numbers could not carry it back.
        throw EngineError(EngineErrorKind::Unencodable,
                          "start offset " + std::to_string(startOffset_) +
                              " lies too far before the key: the first distance, " +
                              std::to_string(chain.tooFarDistance) + ", exceeds 32 bits");
    }
    char byteText[8];
    std::snprintf(byteText, sizeof byteText, "0x%02X", value);
    throw EngineError(EngineErrorKind::Unencodable,
                      "input byte " + std::string(byteText) + " at offset " +
                          std::to_string(offset) + ": not reachable in the key (" +
                          std::to_string(key_.KeyLength) + " bytes, scan from position " +
                          std::to_string(chain.failedScanFrom) + ")");
}
