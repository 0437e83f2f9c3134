#pragma once
#include <cstdint>
#include <string_view>

namespace zsys {

// The machine's physical memory, in bytes: all of it, and what programs can still
// have without anything being pushed out.
struct PhysicalMemory {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
};

// All zero when the system does not say.
PhysicalMemory QueryPhysicalMemory();

// The figures of a /proc/meminfo text: MemTotal and MemAvailable (MemFree on kernels
// without it, and never more than the total). All zero when MemTotal is missing.
PhysicalMemory ParseMemInfo(std::string_view text);

} // namespace zsys
