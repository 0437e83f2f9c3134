#pragma once
// How long an encoding worker's guessed chain runs before its window, measured
// as the run goes. How many bytes two chains need to meet depends on the key and
// varies widely from window to window (on a random key mostly under 100 kB, now
// and then 500 kB; on a periodic one never), so a fixed warm-up is either wasted
// work on every window or too short for many.
//
// The writer knows the true chain's positions through the window before, and
// each worker's guessed positions through its warm-up: the first stride where
// they agree is how soon the chains met; where they met only inside the window,
// the fix-up says where. A warm-up that comes short costs the writer, on the
// calling thread, the window's bytes up to the meeting; one that is long costs
// every worker its length. So the warm-up is the shortest that keeps the
// writer's expected share, over the recent windows' meetings, within a quarter
// of a worker's work per window. The text is the true one whatever it is.
#include "engine/internal/ChainText.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class WarmUpGauge {
public:
    // `most`: the plan's warm-up, the first windows' own and the bound; `window`:
    // a window's bytes; `workers`: how many encode windows at once.
    WarmUpGauge(std::size_t most, std::size_t window, unsigned workers)
        : most_(most), window_(window), workers_(std::max(1u, workers)), bytes_(most) {}

    // The warm-up for the windows planned from now on.
    std::size_t Bytes() const { return bytes_; }

    // A settled window that starts at stream index `first`, after its `warm`
    // bytes of warm-up with the guessed positions `trail`; the writer's fix-up
    // then ran `fixed` of its `count` bytes before the chains met.
    void Observe(std::int64_t first, std::size_t warm, const std::vector<std::int64_t>& trail,
                 std::size_t fixed, std::size_t count) {
        if (first == 0 || warm == 0 || trail.empty() || trueFirst_ < 0)
            return;
        if (fixed > 0) {
            // They met inside the window, or (a periodic key) not at all.
            Met(fixed < count ? warm + fixed : Never);
            return;
        }
        const std::int64_t from = first - static_cast<std::int64_t>(warm) - trueFirst_;
        if (from < 0 || from % static_cast<std::int64_t>(CheckpointStride) != 0)
            return;
        const auto base = static_cast<std::size_t>(from) / CheckpointStride;
        for (std::size_t k = 0; k < trail.size() && base + k < truePositions_.size(); ++k)
            if (trail[k] == truePositions_[base + k]) {
                Met(k * CheckpointStride);
                return;
            }
    }

    // A window written: its chain is the true one from stream index `first` on.
    void Remember(std::int64_t first, const ChainText& chain) {
        trueFirst_ = first;
        truePositions_.resize(chain.checkpoints.size());
        for (std::size_t c = 0; c < chain.checkpoints.size(); ++c)
            truePositions_[c] = chain.checkpoints[c].p;
    }

private:
    // Meetings remembered: enough windows for a fair mean, recent enough to follow
    // the key's part of the input.
    static constexpr std::size_t Remembered = 64;
    // The warm-ups tried, in steps of this.
    static constexpr std::size_t Step = 4096;
    static constexpr std::size_t Never = SIZE_MAX;

    void Met(std::size_t after) {
        if (meetings_.size() < Remembered)
            meetings_.push_back(after);
        else
            meetings_[next_++ % Remembered] = after;
        for (std::size_t warm = Step; warm < most_; warm += Step) {
            // The writer's bytes per window with this warm-up, against a quarter
            // of a worker's (its window and warm-up, shared among the workers).
            std::size_t writer = 0;
            for (const std::size_t meeting : meetings_)
                writer += meeting == Never ? window_
                                           : std::min(window_, meeting - std::min(meeting, warm));
            if (4 * writer * workers_ <= (window_ + warm) * meetings_.size()) {
                bytes_ = warm;
                return;
            }
        }
        bytes_ = most_;
    }

    const std::size_t most_;
    const std::size_t window_;
    const unsigned workers_;
    std::size_t bytes_;
    std::vector<std::size_t> meetings_; // bytes from the warm-up's start
    std::size_t next_ = 0;
    std::int64_t trueFirst_ = -1;
    std::vector<std::int64_t> truePositions_; // before each stride of that window
};
