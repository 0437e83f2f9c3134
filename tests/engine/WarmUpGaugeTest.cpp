// The encoder's warm-up, sized by how soon the chains met in the windows before:
// short where they meet soon, the whole bound where they meet late or never, and
// the meeting read off where the guessed chain first agrees with the true one.
#include "engine/internal/WarmUpGauge.h"
#include <gtest/gtest.h>

namespace {

constexpr std::size_t Window = 512 << 10;
constexpr std::size_t Most = 256 << 10;

// A true chain through a window at stream index 0 whose position before stride c
// is 1000 + c.
ChainText TrueChain() {
    ChainText chain;
    for (std::size_t c = 0; c < Window / CheckpointStride; ++c)
        chain.checkpoints.push_back({static_cast<std::int64_t>(1000 + c), 0});
    return chain;
}

} // namespace

TEST(EngineWarmUpGauge, FollowsWhereTheChainsMet) {
    const ChainText truth = TrueChain();
    const std::size_t warm = Most;
    const std::int64_t first = static_cast<std::int64_t>(Window);
    const std::size_t warmStrides = warm / CheckpointStride;
    const std::size_t base = (Window - warm) / CheckpointStride; // the warm-up's first stride

    // Guessed positions that agree with the true ones from stride `from` on.
    const auto trail = [&](std::size_t from) {
        std::vector<std::int64_t> positions(warmStrides);
        for (std::size_t k = 0; k < warmStrides; ++k)
            positions[k] = k < from ? -7 : static_cast<std::int64_t>(1000 + base + k);
        return positions;
    };
    // The writer may take a quarter of a worker's share of a window's work: with
    // more workers that share is smaller, and the warm-up covers more of the way.
    const struct {
        const char* name;
        std::size_t metAtStride; // in the warm-up (used where fixed is 0)
        std::size_t fixed;       // window bytes the writer's fix-up ran
        unsigned workers;
        std::size_t atLeast, below; // where the gauge should settle
    } cases[] = {
        {"met after 1 kB", 16, 0, 4, 4096, 8192},
        {"met after 30 kB, 4 workers", 480, 0, 4, 4096, 8192},
        {"met after 30 kB, 16 workers", 480, 0, 16, 22 << 10, 30 << 10},
        {"met only inside the window", 0, 200 << 10, 4, Most, Most + 1},
        {"never met", 0, Window, 4, Most, Most + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WarmUpGauge gauge(Most, Window, c.workers);
        EXPECT_EQ(gauge.Bytes(), Most) << "the first windows take the bound";
        for (int window = 0; window < 10; ++window) {
            gauge.Remember(0, truth);
            gauge.Observe(first, warm, trail(c.fixed > 0 ? warmStrides : c.metAtStride), c.fixed,
                          Window);
        }
        EXPECT_GE(gauge.Bytes(), c.atLeast);
        EXPECT_LT(gauge.Bytes(), c.below);
    }
}

// Nothing is learnt from the first window, from one without a warm-up, or before
// a true chain is known.
TEST(EngineWarmUpGauge, LearnsOnlyFromAWarmUpItCanCompare) {
    const ChainText truth = TrueChain();
    const std::vector<std::int64_t> agreeing(16, 1000 + (Window - 1024) / CheckpointStride);
    WarmUpGauge gauge(Most, Window, 4);
    for (int k = 0; k < 10; ++k) {
        gauge.Observe(static_cast<std::int64_t>(Window), 1024, agreeing, 0, Window);
        gauge.Observe(0, 1024, agreeing, 0, Window);
    }
    EXPECT_EQ(gauge.Bytes(), Most);
    gauge.Remember(0, truth);
    gauge.Observe(static_cast<std::int64_t>(Window), 0, {}, 0, Window);
    EXPECT_EQ(gauge.Bytes(), Most);
}
