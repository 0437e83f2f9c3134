/*
 * Hands the text of /proc/meminfo to ParseMemInfo, as an empty string where it cannot be read.
 */
#include "system/Memory.h"

#include <fstream>
#include <sstream>

namespace zsys {

PhysicalMemory QueryPhysicalMemory() {
    std::ifstream file("/proc/meminfo");
    std::ostringstream text;
    text << file.rdbuf();
    return ParseMemInfo(text.str());
}

} // namespace zsys
