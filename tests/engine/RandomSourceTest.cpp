#include "engine/RandomSource.h"
#include "engine/Limits.h"
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

// Expected draws were computed independently with arbitrary-precision integers
// from the generator's definition: seed step x * 0x015A4E35 + 1 on the low word,
// draw step state * 0x0000015A00004E35 + 1 on all 64 bits.
TEST(EngineRandomSource, SeedZeroDrawsTheMultipliersHighWord) {
    RandomSource source([] { return std::int64_t{0}; });
    source.Seed(0);
    EXPECT_EQ(source.LowWord(), 1u);
    EXPECT_EQ(source.HighWord(), 0u);
    EXPECT_EQ(source.Next(), 346);
    EXPECT_EQ(source.Next(), 13854878);
    EXPECT_EQ(source.Next(), 1621890440); // high word 0xE0AC1588, top bit cleared
    EXPECT_EQ(source.HighWord(), 0xE0AC1588u);
    // That top bit stayed in the state and took part in this step.
    EXPECT_EQ(source.Next(), 816282396);
}

TEST(EngineRandomSource, DrawsFollowTheWholeState) {
    struct Case {
        std::uint32_t seed;
        std::vector<std::int32_t> draws;
    };
    const Case cases[] = {
        {12345, {1220244142, 1374406965, 308141128, 1558318993}},
        {0xFFFFFFFFu, {737319811, 1903449241, 1408188579}},
    };
    for (const Case& c : cases) {
        RandomSource source;
        source.Seed(c.seed);
        for (std::size_t k = 0; k < c.draws.size(); ++k)
            EXPECT_EQ(source.Next(), c.draws[k]) << "seed " << c.seed << ", draw " << k;
    }
}

TEST(EngineRandomSource, SeedClearsTheHighWord) {
    RandomSource source;
    for (const std::uint32_t seed : {0u, 1u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        for (int k = 0; k < 3; ++k)
            source.Next(); // leave bits in the high word
        source.Seed(seed);
        EXPECT_EQ(source.HighWord(), 0u) << seed;
    }
}

TEST(EngineRandomSource, DrawsNeverExceedTheOutputMask) {
    RandomSource source;
    source.Seed(7);
    int topBitSeen = 0;
    for (int k = 0; k < 10000; ++k) {
        const std::int32_t draw = source.Next();
        ASSERT_GE(draw, 0);
        topBitSeen += (source.HighWord() >> 31) != 0;
        EXPECT_EQ(static_cast<std::uint32_t>(draw), source.HighWord() & 0x7FFFFFFFu);
    }
    EXPECT_GT(topBitSeen, 0); // the mask had work to do
}

TEST(EngineRandomSource, StartNumbersComeFromTheClockSecond) {
    std::int64_t now = 0;
    RandomSource source([&now] { return now; });
    struct Case {
        std::int64_t clock;
        std::int32_t startNumber;
    };
    const Case cases[] = {
        {0, 346},                             // Seed(0), first draw 346
        {5, 13786},                           //
        {(std::int64_t{1} << 32) + 5, 13786}, // the clock counts modulo 2^32
        {-1, 195620},                         // ... before 1970 too
        {1700000000, 3355},
    };
    for (const Case& c : cases) {
        now = c.clock;
        EXPECT_EQ(source.NewStartNumber(), c.startNumber) << c.clock;
        // Within one second the reseeding gives the same number again.
        EXPECT_EQ(source.NewStartNumber(), c.startNumber) << c.clock;
    }
}

TEST(EngineRandomSource, StartNumbersStayBelowTheLimit) {
    std::int64_t now = 0;
    RandomSource source([&now] { return now; });
    std::int32_t highest = 0;
    for (now = 1700000000; now < 1700000000 + 200000; ++now) {
        const std::int32_t number = source.NewStartNumber();
        ASSERT_GE(number, 0);
        ASSERT_LT(number, StartNumberLimit);
        highest = std::max(highest, number);
    }
    EXPECT_GT(highest, StartNumberLimit - 100); // the range is used to its top
}

TEST(EngineRandomSource, SetClockReplacesTheClock) {
    RandomSource source;
    source.SetClock([] { return std::int64_t{0}; });
    EXPECT_EQ(source.NewStartNumber(), 346);
}

// Whole seconds since 1970 on the system clock. The bounds come from that same clock:
// time() reads a coarser one that may still show the previous second.
TEST(EngineRandomSource, SystemClockIsUnixSeconds) {
    const auto unixSeconds = [] {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    };
    const std::int64_t before = unixSeconds();
    const std::int64_t reading = SystemClockSeconds();
    const std::int64_t after = unixSeconds();
    EXPECT_GE(reading, before);
    EXPECT_LE(reading, after);
}

TEST(EngineRandomSource, TheProgramHasOneSource) {
    EXPECT_EQ(&ProgramRandomSource(), &ProgramRandomSource());
}
