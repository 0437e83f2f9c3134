#pragma once
#include <optional>
#include <string_view>

namespace zsys {

// The processor cores this process may run on: those of its affinity, no more
// than a CPU quota of its control group allows where one is set, and never more
// than the machine has. At least 1.
unsigned UsableCores();

// The cores a cgroup's cpu.max text allows ("QUOTA PERIOD" in microseconds, the
// quota rounded up to whole cores), or nothing for "max" (no limit) and for a text
// that is no such pair.
std::optional<unsigned> CoresOfCpuMax(std::string_view text);

} // namespace zsys
