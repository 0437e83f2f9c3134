#include "system/Memory.h"

#include <gtest/gtest.h>

// The machine's own figures: read, and consistent with each other.
TEST(SystemMemory, ThisMachineReportsItsPhysicalMemory) {
    const zsys::PhysicalMemory memory = zsys::QueryPhysicalMemory();
    EXPECT_GT(memory.total, std::uint64_t{16} << 20);
    EXPECT_GT(memory.available, 0u);
    EXPECT_LE(memory.available, memory.total);
}
