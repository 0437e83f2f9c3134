#include "engine/internal/ProgressPoints.h"
#include "engine/Sinks.h"
#include <algorithm>
#include <limits>

namespace {

constexpr auto Stride = static_cast<std::int64_t>(ProgressStride);

// The smallest x in (from, to] with percent(x) > percent(from), or to + 1 if none.
// Both percentages only grow with x, even with rounding, so a bisection finds it.
template <typename Percent>
std::int64_t FirstGreater(std::int64_t from, std::int64_t to, Percent percent) {
    const int current = percent(from);
    std::int64_t low = from + 1, high = to + 1;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (percent(middle) > current)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

} // namespace

int EncoderPercent(std::int64_t i, std::int64_t n) {
    return static_cast<int>(static_cast<double>(i) * 100.0 / static_cast<double>(n));
}

int DecoderPercent(std::int64_t remaining, std::int64_t total) {
    return static_cast<int>((1.0 - static_cast<double>(remaining) / static_cast<double>(total)) *
                            100.0);
}

EncoderReportPoints::EncoderReportPoints(std::int64_t announced) : count_(announced) {}

std::int64_t EncoderReportPoints::After(std::int64_t i) {
    // Up to the announced last byte the percentage may change; past it, it stays.
    const std::int64_t last = count_ - 1;
    if (i >= last)
        return i + Stride;
    if (i >= nextChange_)
        nextChange_ =
            FirstGreater(i, last, [this](std::int64_t j) { return EncoderPercent(j, count_); });
    return std::min(i + Stride, nextChange_);
}

DecoderReportPoints::DecoderReportPoints(std::int64_t total) : total_(total) {}

std::int64_t DecoderReportPoints::After(std::int64_t readPoint) {
    if (readPoint >= total_)
        return std::numeric_limits<std::int64_t>::max();
    if (readPoint >= nextChange_)
        nextChange_ = FirstGreater(readPoint, total_, [this](std::int64_t point) {
            return DecoderPercent(total_ - point, total_);
        });
    return std::min(nextChange_, total_);
}
