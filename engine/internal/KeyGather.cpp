#include "engine/internal/PositionPass.h"
#include <algorithm>

// Each group starts from the position the pass found before it, so that the
// groups need no order among themselves.
void GatherKeyBytes(const std::int32_t* values, std::size_t from, std::size_t to,
                    const std::vector<std::int64_t>& groupStarts, const std::uint8_t* keyBytes,
                    std::int64_t length, std::uint8_t* out) {
    for (std::size_t g = from / GroupSize; g * GroupSize < to; ++g) {
        std::int64_t e = groupStarts[g];
        PassThrough<true>(values, g * GroupSize, std::min(to, (g + 1) * GroupSize), keyBytes,
                          length, out, e);
    }
}
