/*
 * Caps the hardware thread count, at least 1, by the process's affinity mask: 16 threads and a
 * mask of 0xF give 4.
 */
#include "system/Cores.h"
#include <algorithm>
#include <bit>
#include <thread>
#include <windows.h>

namespace zsys {

unsigned UsableCores() {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        cores = std::min(cores, static_cast<unsigned>(std::popcount(process)));
    return cores;
}

} // namespace zsys
