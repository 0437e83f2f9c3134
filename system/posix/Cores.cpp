#include "system/Cores.h"
#include <algorithm>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>

namespace zsys {

namespace {

std::string ReadSmallFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The tightest cpu.max on the way from the process's cgroup (v2) up to the root:
// a parent's quota holds for all below it.
std::optional<unsigned> CgroupCores() {
    const std::string cgroups = ReadSmallFile("/proc/self/cgroup");
    const std::size_t at = cgroups.find("0::");
    if (at == std::string::npos)
        return std::nullopt;
    std::string path = cgroups.substr(at + 3, cgroups.find('\n', at) - at - 3);
    std::optional<unsigned> cores;
    // The root ("/") has no cpu.max of its own.
    while (path.size() > 1 && path.front() == '/') {
        if (const auto limit = CoresOfCpuMax(ReadSmallFile("/sys/fs/cgroup" + path + "/cpu.max")))
            cores = std::min(cores.value_or(*limit), *limit);
        path.resize(path.find_last_of('/'));
    }
    return cores;
}

} // namespace

unsigned UsableCores() {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        cores = std::min(cores, static_cast<unsigned>(std::max(1, CPU_COUNT(&set))));
    if (const auto quota = CgroupCores())
        cores = std::min(cores, std::max(1u, *quota));
    return cores;
}

} // namespace zsys
