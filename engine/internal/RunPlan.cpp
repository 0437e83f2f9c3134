#include "engine/internal/RunPlan.h"
#include "engine/internal/ThreadPool.h"
#include <algorithm>
#include <thread>

namespace {

// From this many workers on, the decoder's position pass goes by groups and
// leaves the key bytes to the workers: measured on 512 MiB, the group pass is
// 10 to 25 % faster on 3 to 5 workers, and 10 % slower on 2, where the extra
// work of summing and gathering apart weighs more than the calling thread's pass.
constexpr unsigned WorkersForGroupPass = 3;

// The decoder's windows in flight with two workers, the fewest it runs with.
constexpr std::size_t FewestDecodeWindows = 2 + 2;

// The decoder's windows in flight beyond one per worker where the budget holds
// them (RunPlan::mostWindowsInFlight): one written, one passed ahead, and two
// parses queued, so that no worker waits for the calling thread to cut the next
// window. Measured on 512 MiB against two: 2 threads 0.82-0.87 s instead of
// 1.06-1.13 s, 4 threads 0.50 instead of 0.53-0.56 s, 15 threads the same; six
// gained nothing more.
constexpr std::size_t SparseDecodeWindowsBeyond = 4;

// Encoding windows of this size or more grow, where the budget holds them, up
// to EncodeWindowMost: each window costs the run the same fixed work however
// long it is (its halves' join, and beside it the warm-up and the writer's
// fix-up), some 65 KB of one chain's work on a random key. Smaller windows are
// kept as asked: they are a test's, to put many boundaries into a small input.
// Measured on 512 MiB against 512 KiB windows: one thread 2.27 to 2.16 s of
// processor time with 1 MiB and 2.19 s with 2 MiB; two threads 3.26 to 2.66 s
// with 1 MiB and 2.77 s with 2 MiB; five 3.55 to 2.72 s with 1 MiB.
constexpr std::size_t EncodeWindowGrowsFrom = std::size_t{512} << 10;
constexpr std::size_t EncodeWindowMost = std::size_t{2} << 20;

// The encoding window for `plan`'s workers: `window` doubled while the windows
// in flight, one per worker and one more (two inline), and the spare texts
// beside them fit the budget at the doubled size.
std::size_t EncodeWindowFor(std::size_t window, const RunPlan& plan) {
    if (window < EncodeWindowGrowsFrom)
        return window;
    const std::size_t windows = plan.Inline() ? 2 : plan.workers + std::size_t{1};
    const std::size_t spares = plan.Inline() ? 0 : EncodeSpareTexts;
    std::size_t grown = window;
    while (grown <= EncodeWindowMost / 2) {
        const std::size_t twice = 2 * grown;
        const std::size_t warmUp = plan.warmUpBytes;
        if (windows * EncodeWindowMemory(twice, warmUp) + spares * EncodeTextMemory(twice) >
            WindowMemoryBudget)
            break;
        grown = twice;
    }
    return grown;
}

// From this many workers on, an encoding window is joined at its front on its
// worker rather than warmed up and fixed up by the calling thread, which with
// fewer workers has the time for its share.
constexpr unsigned WorkersForFrontJoins = 3;

// Decoding windows of this size or more are read at twice their size, up to
// DecodeWindowMost, where there are workers: each window costs the calling
// thread the same, its tasks handed out and awaited and their workers woken,
// however long it is. Measured on 512 MiB against 512 KiB windows, best of
// six: 15 threads 0.20-0.22 s to 0.17-0.20 s, 4 threads 0.33-0.35 s to
// 0.30-0.32 s, 2 threads 0.43-0.46 s to 0.41-0.45 s. Fewer fly in the same
// budget (14 instead of 19 on 15 threads for a random key's text).
constexpr std::size_t DecodeWindowGrowsFrom = std::size_t{512} << 10;
constexpr std::size_t DecodeWindowMost = std::size_t{1} << 20;

// 0 means one per core; any count is kept to 1 ... MostThreads.
unsigned WorkersFor(unsigned wanted) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(wanted == 0 ? cores : wanted, 1u, MostThreads);
}

} // namespace

RunPlan PlanRun(const EngineOptions& options, Direction direction) {
    RunPlan plan;
    plan.workers = WorkersFor(options.threads);
    const std::size_t window = std::max<std::size_t>(options.windowBytes, 1);
    if (plan.Inline()) {
        // One window being written and the next one read.
        plan.windowsInFlight = 2;
    } else {
        // The pool really runs as many as asked for, cores or not.
        ThreadPool::Shared().Reserve(plan.PoolWorkers());
        // One window per worker, and one more that the calling thread writes
        // meanwhile; the decoder's position pass runs one window ahead of its
        // writer, which takes one more.
        plan.windowsInFlight = plan.workers + (direction == Direction::Encode ? 1 : 2);
    }
    if (direction == Direction::Encode) {
        // A window keeps at least its size, since its warm-up costs the same
        // however short it is: fewer windows fly when they do not fit the budget.
        plan.joinsFronts = plan.workers >= WorkersForFrontJoins;
        plan.warmUpBytes = plan.Inline() || plan.joinsFronts ? 0 : options.warmUpBytes;
        plan.windowBytes = EncodeWindowFor(window, plan);
        const std::size_t affordable =
            WindowMemoryBudget /
            std::max<std::size_t>(EncodeWindowMemory(plan.windowBytes, plan.warmUpBytes), 1);
        if (!plan.Inline())
            plan.windowsInFlight = std::clamp<std::size_t>(affordable, 2, plan.windowsInFlight);
    } else {
        // Fewer whole windows fly rather than one per worker of a smaller size,
        // as long as the budget holds as many as two workers need: every window
        // costs the calling thread the same, three tasks handed out and awaited,
        // each waking a worker, however short it is. On 512 MiB at 15 threads,
        // 17 windows of 290 KiB decoded in 0.71 s, 9 of 512 KiB in 0.59 s.
        // Otherwise a window shrinks so that one for every worker fits the
        // budget; its parse takes a fraction of a millisecond even so.
        const std::size_t decodeWindow =
            !plan.Inline() && window >= DecodeWindowGrowsFrom
                ? std::max(window, std::min(2 * window, DecodeWindowMost))
                : window;
        const std::size_t wholeWindows = WindowMemoryBudget / DecodeBytesPerByte / decodeWindow;
        if (!plan.Inline() && wholeWindows >= FewestDecodeWindows) {
            plan.windowBytes = decodeWindow;
            plan.windowsInFlight = std::min(plan.windowsInFlight, wholeWindows);
        } else {
            const std::size_t affordable =
                WindowMemoryBudget / (plan.windowsInFlight * DecodeBytesPerByte);
            plan.windowBytes = std::max<std::size_t>(std::min(decodeWindow, affordable), 2);
        }
        plan.passGathers = plan.workers < WorkersForGroupPass;
        plan.mostWindowsInFlight = std::max(
            plan.windowsInFlight, plan.Inline() ? 2 : plan.workers + SparseDecodeWindowsBeyond);
    }
    return plan;
}

std::size_t RunPlan::DecodeWindowsAt(double tokensPerByte) const {
    const double perWindow = static_cast<double>(windowBytes) *
                             DecodeBytesPerByteAt(std::clamp(tokensPerByte, 0.0, 1.0));
    const auto affordable =
        static_cast<std::size_t>(static_cast<double>(WindowMemoryBudget) / perWindow);
    return std::clamp(affordable, windowsInFlight, mostWindowsInFlight);
}
