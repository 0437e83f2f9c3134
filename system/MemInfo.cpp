/*
 * Picks the total and available memory out of meminfo text, scanning it from the start for each
 * key. The total decides whether there is a result at all; the available figure is optional and is
 * fitted to it.
 */
#include "system/Memory.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace zsys {

namespace {

// The value of a "Key:   1234 kB" line, in bytes.
std::optional<std::uint64_t> FieldBytes(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The colon must follow the key directly, so a longer name that merely begins with the key
        // is passed over. The size test comes first to keep the index within the line.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != ':')
            continue;
        line.remove_prefix(key.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        std::uint64_t value = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // A matching line without a readable number ends the search; later lines are not tried.
        if (error != std::errc() || rest == line.data())
            return std::nullopt;
        std::string_view unit(rest, static_cast<std::size_t>(line.data() + line.size() - rest));
        while (!unit.empty() && unit.front() == ' ')
            unit.remove_prefix(1);
        // "1234 kB" gives 1234 * 1024 = 1263616; a number without the unit counts as bytes.
        const std::uint64_t scale = unit.starts_with("kB") ? 1024 : 1;
        // Tested by division beforehand, since the product itself would wrap around unnoticed.
        if (value > UINT64_MAX / scale)
            return std::nullopt;
        return value * scale;
    }
    return std::nullopt;
}

} // namespace

PhysicalMemory ParseMemInfo(std::string_view text) {
    PhysicalMemory memory;
    const auto total = FieldBytes(text, "MemTotal");
    if (!total || *total == 0)
        return memory;
    auto available = FieldBytes(text, "MemAvailable");
    // Also reached when MemAvailable is present but unreadable.
    if (!available)
        available = FieldBytes(text, "MemFree");
    memory.total = *total;
    memory.available = available ? std::min(*available, *total) : 0;
    return memory;
}

} // namespace zsys
