#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

// Physical memory as the system reports it, in 64-bit figures.
struct MemoryStatusEx {
    std::uint32_t MemoryLoad = 0; // percent of physical memory in use, 0 ... 100
    std::uint64_t TotalPhys = 0;  // bytes
    std::uint64_t AvailPhys = 0;  // bytes
};

// Total and available physical memory as the system layer reports them; the load
// is the share not available.
MemoryStatusEx GlobalMemoryStatusEx();

// Tests: replace the system's figures; nullptr restores them.
void SetMemoryStatusProvider(std::function<MemoryStatusEx()> provider);

// The figures of a /proc/meminfo text: MemTotal and MemAvailable (MemFree on
// kernels without it), in bytes; the load is the unavailable share in percent,
// rounded to the nearest whole percent. All zero when MemTotal is missing.
MemoryStatusEx ParseMemInfo(std::string_view text);
