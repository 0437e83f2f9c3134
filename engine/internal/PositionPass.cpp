#include "engine/internal/PositionPass.h"
#include <algorithm>

namespace {

// How many groups ahead the pass fetches the numbers of a group that may wrap, and
// how far before the key's end a group's last position may be guessed to be.
constexpr std::size_t PrefetchGroups = 16;
constexpr std::int64_t PrefetchSlack = 4096;

} // namespace

void SumGroups(const std::int32_t* values, std::size_t count, std::int64_t keyLength,
               std::vector<GroupSummary>& summaries) {
    const std::size_t groups = (count + GroupSize - 1) / GroupSize;
    summaries.resize(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t to = std::min(count, (g + 1) * GroupSize);
        std::int64_t sum = 0;
        bool plain = true;
        for (std::size_t j = g * GroupSize; j < to; ++j) {
            sum += std::int64_t{values[j]} + 1;
            plain &= static_cast<std::uint64_t>(std::int64_t{values[j]}) <
                     static_cast<std::uint64_t>(keyLength);
        }
        summaries[g] = {sum, values[g * GroupSize], plain};
    }
}

std::size_t PassByGroups(const std::int32_t* values, std::size_t count,
                         const std::vector<GroupSummary>& groupSummaries, std::int64_t length,
                         std::vector<std::int64_t>& groupStarts, std::int64_t& position) {
    const std::size_t groups = groupSummaries.size();
    groupStarts.resize(groups);
    const GroupSummary* const summaries = groupSummaries.data();
    std::int64_t e = position;
    // The numbers of a group that wraps are read here, where a worker wrote them: a
    // few cache misses each, unless they are brought in while the groups before
    // are passed. Which groups wrap, the running position tells well enough, taken
    // round the key where it passes the end.
    std::int64_t aheadSum = 0; // of the groups from g up to the one to fetch
    for (std::size_t k = 0; k < std::min(groups, PrefetchGroups); ++k)
        aheadSum += summaries[k].sum;
    for (std::size_t g = 0; g < groups; ++g) {
        if (const std::size_t ahead = g + PrefetchGroups; ahead < groups) {
            std::int64_t there = e + aheadSum;
            if (there > length && length > 0)
                there %= length;
            if (there + summaries[ahead].sum > length - PrefetchSlack)
                for (std::size_t line = 0; line < GroupSize * sizeof(std::int32_t); line += 64)
                    PrefetchForRead(reinterpret_cast<const char*>(values + ahead * GroupSize) +
                                    line);
            aheadSum += summaries[ahead].sum;
        }
        aheadSum -= summaries[g].sum;
        groupStarts[g] = e;
        // With every number in 0 ... L - 1, the positions grow from the first to
        // the last: all lie inside the key, none past its end, when those two do.
        const GroupSummary& group = summaries[g];
        const std::int64_t end = e + group.sum;
        if (group.plain && e + group.first >= 0 && end <= length) [[likely]] {
            e = end;
            continue;
        }
        const std::size_t from = g * GroupSize;
        const std::size_t to = std::min(count, from + GroupSize);
        const std::size_t j = PassThrough<false>(values, from, to, nullptr, length, nullptr, e);
        if (j < to) {
            position = e;
            return j;
        }
    }
    position = e;
    return count;
}
