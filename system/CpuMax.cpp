/*
 * Turns a cgroup's cpu.max text into a core count, accepting it only when both halves are entirely
 * decimal numbers above zero.
 */
#include "system/Cores.h"
#include <charconv>
#include <cstdint>

namespace zsys {

std::optional<unsigned> CoresOfCpuMax(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view quotaText = text.substr(0, space);
    std::string_view periodText = text.substr(space + 1);
    // A trailing newline left on the period would fail the whole-text match below.
    while (!periodText.empty() && (periodText.back() == '\n' || periodText.back() == ' '))
        periodText.remove_suffix(1);
    std::uint64_t quota = 0;
    std::uint64_t period = 0;
    const auto quotaEnd = quotaText.data() + quotaText.size();
    const auto periodEnd = periodText.data() + periodText.size();
    const auto q = std::from_chars(quotaText.data(), quotaEnd, quota);
    const auto p = std::from_chars(periodText.data(), periodEnd, period);
    // "max" ends here too, as from_chars finds no digits in it; a zero period must not reach the
    // division.
    if (q.ec != std::errc{} || q.ptr != quotaEnd || p.ec != std::errc{} || p.ptr != periodEnd ||
        quota == 0 || period == 0)
        return std::nullopt;
    // "150000 100000" gives 249999 / 100000 = 2 cores.
    const std::uint64_t cores = (quota + period - 1) / period;
    return static_cast<unsigned>(std::min<std::uint64_t>(cores, 1u << 20));
}

} // namespace zsys
