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
    // Encoding: input bytes before a window that a worker's guessed chain runs
    // over first (0 inline, where every chain starts from the true position).
    std::size_t warmUpBytes = 0;
    // Decoding: the position pass gathers the key bytes itself, number by number,
    // rather than leaving them to a worker per window: with two workers the
    // calling thread is one core of few, and the workers are busy parsing.
    bool passGathers = true;

    // How the run reads: at offsets from its workers where the source offers it
    // and there are workers, otherwise in turn on the calling thread (null).
    const PositionalInput* ReadAtOffsets(const InputSource& input) const {
        return Inline() ? nullptr : input.Positional();
    }
};

RunPlan PlanRun(const EngineOptions& options, Direction direction);

// An encoding window's memory at most: its input with the warm-up, 7 text bytes
// per byte, a checkpoint per 64 bytes.
constexpr std::size_t EncodeWindowMemory(std::size_t window, std::size_t warmUp) {
    return window + warmUp + 7 * window + window / 4;
}

// A decoding window's memory at most per byte of its text. Per byte of the
// text's buffer: the text, a number and an index (4 bytes each, one token per
// byte at most) and a key byte; the buffer holds up to one and a half windows
// (a carried token).
inline constexpr std::size_t DecodeArraysPerByte = 1 + 4 + 4 + 1;
// The 2 on top: the group pass's summary and start per 64 numbers (24 bytes,
// under 0.6 per window byte), the headroom, and the allocator's rounding.
inline constexpr std::size_t DecodeBytesPerByte = DecodeArraysPerByte * 3 / 2 + 2;
