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
    // Workers of the shared pool that the run keeps busy. 1: no worker at all,
    // the calling thread does everything in turn. Otherwise the pool holds at
    // least this many, and the calling thread, besides, does the steps that go
    // in order (cutting, the fix-up or the position pass, writing).
    unsigned workers = 1;
    bool Inline() const { return workers == 1; }
    // Input bytes per window and windows in flight at a time: at least two, so
    // that the writer knows whether the window it writes is the last.
    std::size_t windowBytes = 1;
    std::size_t windowsInFlight = 2;
    // Encoding: input bytes before a window that a worker's guessed chain runs
    // over first (0 inline, where every chain starts from the true position).
    std::size_t warmUpBytes = 0;
    // Decoding: the position pass gathers the key bytes itself, number by number,
    // rather than leaving them to a worker per window: with few workers the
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

// A decoding window's memory at most per byte of its text: the text (up to one
// and a half windows with a carried token), and a number, an index and a key
// byte for every byte of it.
inline constexpr std::size_t DecodeBytesPerByte = 3 * 10 / 2 + 2;
