#pragma once
// How one run of the streaming engine divides its work: the one place where
// EngineOptions::threads is interpreted, and the one sizing of windows under the
// memory budget, for both directions.
#include "engine/EngineOptions.h"
#include "engine/InputSource.h"
#include <cstddef>

// The engine's own memory for windows in flight stays within this, whatever the
// input's size and the thread count.
inline constexpr std::size_t WindowMemoryBudget = std::size_t{80} << 20;

enum class Direction { Encode, Decode };

struct RunPlan {
    // The threads the run keeps busy with its windows, 1 ... MostThreads. The
    // two cases differ in who they are:
    // - one thread (Inline): the calling thread itself; no worker is used, and
    //   it does every step in turn;
    // - two or more: that many workers of the shared pool (PoolWorkers), while
    //   the calling thread, besides them, does the steps that go in order
    //   (cutting, the fix-up or the position pass, writing).
    unsigned workers = 1;
    bool Inline() const { return workers == 1; }
    unsigned PoolWorkers() const { return Inline() ? 0 : workers; }
    // Input bytes per window and windows in flight at a time: at least two, so
    // that the writer knows whether the window it writes is the last.
    std::size_t windowBytes = 1;
    std::size_t windowsInFlight = 2;
    // Decoding: windows in flight at most, one per worker and four more, where
    // the numbers are sparse enough that they fit the budget (DecodeWindowsAt);
    // windowsInFlight is the count that fits it however dense they are.
    std::size_t mostWindowsInFlight = 2;
    // Encoding: input bytes before a window that a worker's guessed chain runs
    // over first (0 inline, where every chain starts from the true position).
    std::size_t warmUpBytes = 0;
    // Encoding: each worker joins its window to the end the window before's
    // worker expects (EncoderChain's front join) instead of a warm-up.
    bool joinsFronts = false;
    // Decoding: the position pass gathers the key bytes itself, number by number,
    // rather than leaving them to a worker per window: with two workers the
    // calling thread is one core of few, and the workers are busy parsing.
    bool passGathers = true;

    // How the run reads: at offsets from its workers where the source offers it
    // and there are workers, otherwise in turn on the calling thread (null).
    const PositionalInput* ReadAtOffsets(const InputSource& input) const {
        return Inline() ? nullptr : input.Positional();
    }

    // Decoding: the windows in flight that fit the budget when no window holds
    // more than `tokensPerByte` numbers per byte of text (1 at most, a text of
    // spaces; about 0.27 for the encoder's text of a random key).
    std::size_t DecodeWindowsAt(double tokensPerByte) const;
};

RunPlan PlanRun(const EngineOptions& options, Direction direction);

// An encoding window's text at most: 7 bytes per byte.
constexpr std::size_t EncodeTextMemory(std::size_t window) {
    return 7 * window;
}
// An encoding window's memory at most: its input with the warm-up, its text, a
// checkpoint per 64 bytes.
constexpr std::size_t EncodeWindowMemory(std::size_t window, std::size_t warmUp) {
    return window + warmUp + EncodeTextMemory(window) + window / 4;
}
// Texts of a window's size that an encoding run with workers holds besides its
// windows: the writer's fix-up's, and the placements in flight (OutputPlacer).
inline constexpr std::size_t EncodeSpareTexts = 3;

// A decoding window's memory at most per byte of its text. Per byte of the
// text's buffer: the text, and per number a value (4 bytes) and a key byte; the buffer holds up to
// one and a half windows (a carried token). The arrays are sized for one number per byte, but only
// the part the numbers fill is ever touched, so memory follows how dense they are.
inline constexpr std::size_t DecodeBytesPerNumber = 4 + 1;
// The 2 on top: the group pass's summary and start and the parse's read point
// per 64 numbers (28 bytes, under 0.5 per window byte), the headroom, and the
// allocator's rounding.
constexpr double DecodeBytesPerByteAt(double tokensPerByte) {
    return (1 + DecodeBytesPerNumber * tokensPerByte) * 3 / 2 + 2;
}
// However dense the numbers are.
inline constexpr std::size_t DecodeBytesPerByte = (1 + DecodeBytesPerNumber) * 3 / 2 + 2;
