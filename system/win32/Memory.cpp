/*
 * Reads total and available physical memory in bytes; a failed query gives an empty result.
 */
#include "system/Memory.h"

#include <windows.h>

namespace zsys {

PhysicalMemory QueryPhysicalMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status))
        return {};
    return {status.ullTotalPhys, status.ullAvailPhys};
}

} // namespace zsys
