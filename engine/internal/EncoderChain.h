#pragma once
// The encoder's cipher for one window, apart from any scheduling: which chain of
// scans encodes it, and how the writer mends a guess. Its rules:
//
// - The input's first byte is scanned from the start offset, which may lie before
//   the key or beyond its end: one whole Scan, whose distance may exceed what the
//   cipher text's 32-bit numbers carry (TooFar).
// - Any other window's chain starts from a guessed position and runs first over
//   the warm-up bytes before the window, so that it has met the true chain by the
//   window's start. A byte the guessed chain cannot reach starts a fresh guess
//   after it: the true chain would have stopped there, and the window that holds
//   that byte reports it.
// - The fix-up: where a window's guessed start differs from the true chain's
//   position, the writer re-runs the true chain until it stands where the guessed
//   one stood at a checkpoint (ChainText.h); from there on both give the same
//   numbers, so the rest of the window's text is kept. Chains that never meet (a
//   periodic key) are re-run over the whole window.
// - A long window runs as two chains side by side, its halves, for the two
//   chains' table reads to overlap; the first half's chain then runs on over the
//   second until it meets the second's, so that the window's text is that of
//   one chain.
// - With many workers no chain warms up: each window publishes where its chain
//   is likely to end (ChainEnds) as soon as its halves are done, and the next
//   window's worker runs the chain from there over its own window, beside the
//   join of its halves, until it meets the window's chain (the front join). Its
//   text goes to the buffer's start and the window's own text begins a little
//   way into it, so that where they meet the joined text lies just before the
//   rest and the window's text begins part-way into its buffer.
#include "engine/KeyFile.h"
#include "engine/internal/ChainText.h"
#include "engine/internal/KeyMatchIndex.h"
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Where each window's chain is expected to end, for the next window's worker to
// join its chain to: a slot per window in flight, holding the window's number
// with the position, so that a slot a later window took is never read for an
// earlier one. A wrong end costs only time: the writer checks every window's
// start against the true chain's all the same.
class ChainEnds {
public:
    explicit ChainEnds(std::size_t slots)
        : slots_(std::make_unique<std::atomic<std::uint64_t>[]>(slots)), count_(slots) {}

    void Publish(std::uint64_t window, std::int64_t p) {
        if (p < 0 || p >= std::int64_t{1} << PositionBits)
            return;
        slots_[window % count_].store((window + 1) << PositionBits | static_cast<std::uint64_t>(p),
                                      std::memory_order_release);
    }
    std::optional<std::int64_t> Find(std::uint64_t window) const {
        const std::uint64_t slot = slots_[window % count_].load(std::memory_order_acquire);
        if (slot >> PositionBits != window + 1)
            return std::nullopt;
        return static_cast<std::int64_t>(slot & ((std::uint64_t{1} << PositionBits) - 1));
    }

private:
    // A chain's position lies in 0 ... KeySize.
    static constexpr unsigned PositionBits = 20;
    static_assert(KeySize < (1 << PositionBits));

    std::unique_ptr<std::atomic<std::uint64_t>[]> slots_;
    std::size_t count_;
};

// The Run calls only read the key's index and may run on many workers at once;
// Fix uses the scratch chain and runs on the writer alone.
class EncoderChain {
public:
    EncoderChain(const KeyBuffer& key, std::int32_t startOffset, std::size_t windowBytes);
    EncoderChain(const EncoderChain&) = delete;
    EncoderChain& operator=(const EncoderChain&) = delete;

    // The first window of the input, from the start offset; its end goes to
    // `ends` as window 0's, where that is set.
    void RunFirst(const std::uint8_t* bytes, std::size_t count, ChainText& chain,
                  ChainEnds* ends = nullptr) const;
    // Any other window from the true position before it, where that is known.
    void RunFrom(const std::uint8_t* bytes, std::size_t count, std::int64_t p,
                 ChainText& chain) const;
    // Any other window from a guess, after the `warm` bytes before it (0 where
    // they could not be read: the guess is then checked all the same). `trail`
    // gets the guessed chain's position before every CheckpointStride bytes of the
    // warm-up, for the writer to tell how soon it met the true chain.
    //
    // Where `ends` is set, window number `window` publishes its expected end
    // there, and where the window before has published one, the chain is
    // joined at its front to it: it then starts there (chain.startP).
    void RunGuessed(const std::uint8_t* warmUp, std::size_t warm, const std::uint8_t* bytes,
                    std::size_t count, ChainText& chain, std::vector<std::int64_t>& trail,
                    ChainEnds* ends = nullptr, std::uint64_t window = 0) const;

    // On the writer: makes `chain` the true chain's from `trueP` (a no-op where
    // it started there). Returns the window's bytes the true chain ran before it
    // met the guessed one: 0 where it started there, `count` where they never met.
    std::size_t Fix(const std::uint8_t* bytes, std::size_t count, std::int64_t trueP,
                    ChainText& chain);

    // Raises the failure a chain stopped at; `offset` is the stream index of the
    // byte it stopped before.
    [[noreturn]] void RaiseStop(const ChainText& chain, std::uint8_t value,
                                std::int64_t offset) const;

    const KeyMatchIndex::View& Scanner() const { return scanner_; }

private:
    // Where a window's expected end goes, and the end it may be joined to.
    struct Neighbours {
        ChainEnds* ends;
        std::uint64_t window;
    };
    void EncodeFirst(const std::uint8_t* bytes, std::size_t count, ChainText& chain) const;
    void RunHalves(const std::uint8_t* bytes, std::size_t count, std::size_t half,
                   std::int64_t firstP, std::int64_t secondP, ChainText& chain,
                   const Neighbours* around = nullptr) const;
    void Splice(ChainText& chain, std::size_t c);

    const KeyBuffer& key_;
    const KeyMatchIndex index_;
    const KeyMatchIndex::View scanner_;
    const std::int32_t startOffset_;
    const std::size_t windowBytes_;
    ChainText scratch_; // the fix-up's, swapped with the chain it mends
};

// A guessed chain's start: any position inside the key will do.
inline constexpr std::int64_t GuessedStart = 1;
