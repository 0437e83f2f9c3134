/*
 * Turns the system layer's memory figures into a MemoryStatusEx with a load percentage. An
 * installed provider takes the place of the system query in GlobalMemoryStatusEx, but not of
 * ParseMemInfo.
 */
#include "platform/MemoryStatus.h"
#include "system/Memory.h"

#include <cstdint>

namespace {

std::function<MemoryStatusEx()>& Provider() {
    static std::function<MemoryStatusEx()> provider;
    return provider;
}

// The class library's figures, the load rounded to the nearest whole percent.
MemoryStatusEx StatusOf(const zsys::PhysicalMemory& memory) {
    MemoryStatusEx status;
    if (memory.total == 0)
        return status;
    status.TotalPhys = memory.total;
    status.AvailPhys = memory.available;
    // 128 bits keep the multiplication by 100 from overflowing. Adding half the total rounds to
    // nearest: total 8000 with 3000 available gives (500000 + 4000) / 8000 = 63.
    const unsigned __int128 used = status.TotalPhys - status.AvailPhys;
    status.MemoryLoad =
        static_cast<std::uint32_t>((used * 100 + status.TotalPhys / 2) / status.TotalPhys);
    return status;
}

} // namespace

MemoryStatusEx ParseMemInfo(std::string_view text) {
    return StatusOf(zsys::ParseMemInfo(text));
}

MemoryStatusEx GlobalMemoryStatusEx() {
    if (Provider())
        return Provider()();
    return StatusOf(zsys::QueryPhysicalMemory());
}

void SetMemoryStatusProvider(std::function<MemoryStatusEx()> provider) {
    Provider() = std::move(provider);
}
