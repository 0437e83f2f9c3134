#include "platform/MemoryStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryStatus, ReadsTotalAndAvailableInBytes) {
    const auto status = ParseMemInfo("MemTotal:        8000000 kB\n"
                                     "MemFree:          100000 kB\n"
                                     "MemAvailable:    2000000 kB\n"
                                     "Buffers:           50000 kB\n");
    EXPECT_EQ(status.TotalPhys, 8000000ull * 1024);
    EXPECT_EQ(status.AvailPhys, 2000000ull * 1024);
    EXPECT_EQ(status.MemoryLoad, 75u);
}

TEST(MemoryStatus, RoundsTheLoadToTheNearestPercent) {
    struct Case {
        const char* text;
        unsigned load;
    };
    const Case cases[] = {
        {"MemTotal: 1000 kB\nMemAvailable: 1000 kB\n", 0},
        {"MemTotal: 1000 kB\nMemAvailable: 0 kB\n", 100},
        {"MemTotal: 1000 kB\nMemAvailable: 996 kB\n", 0},  // 0.4 %
        {"MemTotal: 1000 kB\nMemAvailable: 995 kB\n", 1},  // 0.5 %
        {"MemTotal: 1000 kB\nMemAvailable: 4 kB\n", 100},  // 99.6 %
        {"MemTotal: 1000 kB\nMemAvailable: 2000 kB\n", 0}, // never below 0
        {"MemTotal: 1000 kB\nMemFree: 250 kB\n", 75},      // older kernels
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMemInfo(c.text).MemoryLoad, c.load) << c.text;
}

TEST(MemoryStatus, HandlesFiguresBeyond32Bits) {
    // 6 TiB, as a large server reports it.
    const auto status = ParseMemInfo("MemTotal: 6442450944 kB\nMemAvailable: 3221225472 kB\n");
    EXPECT_EQ(status.TotalPhys, 6ull << 40);
    EXPECT_EQ(status.AvailPhys, 3ull << 40);
    EXPECT_EQ(status.MemoryLoad, 50u);
}

TEST(MemoryStatus, GivesZerosWithoutATotal) {
    for (const char* text :
         {"", "MemAvailable: 10 kB\n", "MemTotal: x kB\n", "MemTotalX: 5 kB\n"}) {
        const auto status = ParseMemInfo(text);
        EXPECT_EQ(status.TotalPhys, 0u) << text;
        EXPECT_EQ(status.MemoryLoad, 0u) << text;
    }
}

TEST(MemoryStatus, ReadsThisMachineAndHonoursTheProvider) {
    const auto real = GlobalMemoryStatusEx();
    EXPECT_GT(real.TotalPhys, 0u);
    EXPECT_LE(real.AvailPhys, real.TotalPhys);
    EXPECT_LE(real.MemoryLoad, 100u);

    SetMemoryStatusProvider([] { return MemoryStatusEx{37, 512ull << 20, 1ull << 20}; });
    const auto fake = GlobalMemoryStatusEx();
    SetMemoryStatusProvider(nullptr);
    EXPECT_EQ(fake.MemoryLoad, 37u);
    EXPECT_EQ(fake.TotalPhys, 512ull << 20);
    EXPECT_EQ(GlobalMemoryStatusEx().TotalPhys, real.TotalPhys);
}

} // namespace
