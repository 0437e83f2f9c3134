#include "engine/internal/PositionPass.h"
#include "engine/Limits.h"
#include <algorithm>

namespace {

// How many groups ahead the pass fetches the numbers of a group that may wrap, and
// how far before the key's end a group's last position may be guessed to be.
constexpr std::size_t PrefetchGroups = 16;
constexpr std::int64_t PrefetchSlack = 4096;

} // namespace

namespace {

// The summary of numbers [0, count): in 32 bits, so that the compiler runs the
// loop of a whole group (a count known in advance) four numbers a step. The sum
// is only read for a plain group, whose 64 numbers below the key's length (at
// most KeySize) add up far below 2^31. A number lies in 0 ... L - 1 exactly when
// neither it nor L - 1 minus it is negative: one sign bit for the group.
template <std::size_t Count>
GroupSummary SumGroup(const std::int32_t* values, std::size_t count, std::int32_t lastPosition) {
    std::uint32_t sum = 0;
    std::int32_t signs = lastPosition;
    for (std::size_t j = 0; j < (Count != 0 ? Count : count); ++j) {
        const auto value = static_cast<std::uint32_t>(values[j]);
        sum += value + 1;
        signs |=
            static_cast<std::int32_t>(value | (static_cast<std::uint32_t>(lastPosition) - value));
    }
    return {static_cast<std::int64_t>(sum), values[0], signs >= 0};
}

} // namespace

void SumGroups(const std::int32_t* values, std::size_t count, std::int64_t keyLength,
               std::vector<GroupSummary>& summaries) {
    const std::size_t whole = count / GroupSize;
    summaries.resize((count + GroupSize - 1) / GroupSize);
    const auto lastPosition =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(keyLength, 0, KeySize) - 1);
    for (std::size_t g = 0; g < whole; ++g)
        summaries[g] = SumGroup<GroupSize>(values + g * GroupSize, GroupSize, lastPosition);
    if (whole < summaries.size())
        summaries[whole] =
            SumGroup<0>(values + whole * GroupSize, count - whole * GroupSize, lastPosition);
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
