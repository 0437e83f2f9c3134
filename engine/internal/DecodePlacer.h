#pragma once
// The decoder's output at offsets, for a sink that takes them (a regular file):
// once the position pass has been through a window, the count of its bytes is
// known and so is where they go, and the workers that gather them put them in
// place at once. The calling thread's writer then only counts what it would have
// handed over in order (reports, failures), and the output is cut after that
// count however the run ends: so it holds exactly what the ordered writer's
// would. Without such a sink, or where the calling thread gathers itself, the
// ordered writer writes everything, as before.
#include "engine/Sinks.h"
#include <cstddef>
#include <cstdint>

class DecodePlacer {
public:
    // `output` null: nothing is placed.
    explicit DecodePlacer(PlacedOutput* output)
        : output_(output), begin_(output ? output->BeginPlacing() : 0) {}
    DecodePlacer(const DecodePlacer&) = delete;
    DecodePlacer& operator=(const DecodePlacer&) = delete;

    bool Placing() const { return output_ != nullptr; }

    // On the calling thread, window by window in the pass's order: where the
    // window's `count` bytes go.
    std::uint64_t Reserve(std::size_t count) {
        const std::uint64_t at = next_;
        next_ += count;
        return at;
    }
    // On a worker: bytes of a window at `at` (from Reserve) and on, or raises.
    void Put(const std::uint8_t* bytes, std::size_t count, std::uint64_t at) const {
        if (count > 0)
            output_->WriteAt(bytes, count, begin_ + at);
    }
    // Once, on the calling thread, after every Put has returned: the output ends
    // after the `handed` bytes the ordered writer has accounted for.
    void End(std::uint64_t handed) {
        if (output_ == nullptr || ended_)
            return;
        ended_ = true;
        output_->SetEnd(begin_ + handed);
    }

private:
    PlacedOutput* const output_;
    const std::uint64_t begin_;
    std::uint64_t next_ = 0; // the calling thread's
    bool ended_ = false;
};
