// The pool and the one reading of the thread count: how many workers a run gets,
// that they all run at once, and that sleeping workers wake for new work.
#include "engine/internal/ThreadPool.h"
#include "engine/internal/RunPlan.h"
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Waits for `ready`, yielding; false after a minute, far beyond any scheduling
// delay, so that a fault that never lets it happen fails instead of hanging.
template <typename Ready> bool Eventually(Ready&& ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Hands `count` tasks to the pool that each wait until all of them have begun:
// true when they did, that is when `count` workers ran at once.
bool RunAllAtOnce(ThreadPool& pool, unsigned count) {
    std::atomic<unsigned> begun{0};
    std::atomic<bool> release{false};
    std::vector<ThreadPool::Ticket> tickets;
    for (unsigned k = 0; k < count; ++k)
        tickets.push_back(pool.Submit([&] {
            ++begun;
            while (begun.load() < count && !release.load())
                std::this_thread::yield();
        }));
    const bool together = Eventually([&] { return begun.load() == count; });
    release = true; // a task that never began must not keep the others
    for (auto& ticket : tickets)
        ticket.Settle();
    return together;
}

} // namespace

TEST(EngineThreadPool, ALoneSleepingWorkerWakesForNewWork) {
    ThreadPool pool(1);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(Eventually([&] { return pool.Sleeping() == 1; }));
        std::atomic<bool> ran{false};
        ThreadPool::Ticket ticket = pool.Submit([&] { ran = true; });
        ASSERT_TRUE(Eventually([&] { return ticket.Done(); })) << "round " << round;
        ticket.Wait();
        EXPECT_TRUE(ran);
    }
}

// Many short tasks wake workers that then find the queue emptied by another: each
// must go back to sleep, not leave, so that all of them still run at once after.
TEST(EngineThreadPool, WorkersStayThroughEmptyWakeUps) {
    constexpr unsigned Workers = 4;
    ThreadPool pool(Workers);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> done{0};
        std::vector<ThreadPool::Ticket> tickets;
        for (int k = 0; k < 200; ++k)
            tickets.push_back(pool.Submit([&] { ++done; }));
        for (auto& ticket : tickets)
            ticket.Wait();
        EXPECT_EQ(done.load(), 200);
        ASSERT_TRUE(Eventually([&] { return pool.Sleeping() == Workers; }));
    }
    EXPECT_EQ(pool.Size(), Workers);
    EXPECT_TRUE(RunAllAtOnce(pool, Workers));
}

TEST(EngineThreadPool, TaskFailuresReachTheirWaiter) {
    ThreadPool pool(2);
    ThreadPool::Ticket failing = pool.Submit([] { throw std::runtime_error("task failed"); });
    ThreadPool::Ticket fine = pool.Submit([] {});
    EXPECT_THROW(failing.Wait(), std::runtime_error);
    EXPECT_NO_THROW(fine.Wait());
}

// The thread count is read in one place: 0 is one per core, 1 runs everything on
// the calling thread, anything above the cap is the cap; and a run really gets
// that many workers running at once, more than the machine's cores included.
TEST(EngineRunPlan, ThreadCountsAndTheWorkersTheyGet) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const struct {
        unsigned asked;
        unsigned workers;
    } cases[] = {{0, std::min(cores, MostThreads)},
                 {1, 1},
                 {2, 2},
                 {3, 3},
                 {cores + 5, std::min(cores + 5, MostThreads)},
                 {256, 256},
                 {257, 256},
                 {100000, 256}};
    for (const auto& c : cases)
        for (const Direction direction : {Direction::Encode, Direction::Decode}) {
            SCOPED_TRACE("asked " + std::to_string(c.asked));
            const RunPlan plan = PlanRun({c.asked}, direction);
            EXPECT_EQ(plan.workers, c.workers);
            EXPECT_EQ(plan.Inline(), c.workers == 1);
            if (!plan.Inline()) {
                EXPECT_GE(ThreadPool::Shared().Size(), plan.workers);
            }
        }
    EXPECT_TRUE(
        RunAllAtOnce(ThreadPool::Shared(), PlanRun({cores + 5}, Direction::Encode).workers));
}

// Whatever the count, the windows in flight fit the memory budget (but for the
// two that a run needs at least), and there is one for every worker where they fit.
// Encoding windows from 512 KiB on grow to up to 2 MiB where that still holds
// with the spare texts beside them; smaller and larger ones keep their size.
TEST(EngineRunPlan, WindowsFitTheBudget) {
    constexpr std::size_t Default = std::size_t{512} << 10;
    for (const unsigned threads : {1u, 2u, 5u, 8u, 15u, 64u, 256u})
        for (const std::size_t window : {std::size_t{4096}, Default, std::size_t{64} << 20}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", window " +
                         std::to_string(window));
            const RunPlan encode = PlanRun({threads, window, 256 << 10}, Direction::Encode);
            const std::size_t inFlight = threads == 1 ? 2 : threads + 1;
            const std::size_t spares = threads == 1 ? 0 : EncodeSpareTexts;
            const auto whole = [&](std::size_t bytes) {
                return inFlight * EncodeWindowMemory(bytes, encode.warmUpBytes) +
                       spares * EncodeTextMemory(bytes);
            };
            if (window == Default) {
                const std::size_t grown = threads == 1 ? 4 : threads <= 5 ? 2 : 1;
                EXPECT_EQ(encode.windowBytes, grown * window);
                if (grown > 1) {
                    EXPECT_LE(whole(encode.windowBytes), WindowMemoryBudget);
                }
                if (grown < 4) {
                    EXPECT_GT(whole(2 * encode.windowBytes), WindowMemoryBudget);
                }
            } else {
                EXPECT_EQ(encode.windowBytes, window);
            }
            EXPECT_GE(encode.windowsInFlight, 2u);
            const std::size_t perWindow =
                EncodeWindowMemory(encode.windowBytes, encode.warmUpBytes);
            if (encode.windowsInFlight > 2) {
                EXPECT_LE(encode.windowsInFlight * perWindow, WindowMemoryBudget);
            }
            if ((threads + 1) * perWindow <= WindowMemoryBudget && threads > 1) {
                EXPECT_EQ(encode.windowsInFlight, threads + 1);
            }

            const RunPlan decode = PlanRun({threads, window, 0}, Direction::Decode);
            // With workers the default window is read at twice its size.
            const std::size_t asked = threads > 1 && window == Default ? 2 * window : window;
            EXPECT_LE(decode.windowBytes, asked);
            // Whole windows, fewer of them, where four fit the budget.
            const std::size_t wholeWindows = WindowMemoryBudget / DecodeBytesPerByte / asked;
            if (threads == 1) {
                EXPECT_EQ(decode.windowsInFlight, 2u);
            } else if (wholeWindows >= 4) {
                EXPECT_EQ(decode.windowBytes, asked);
                EXPECT_EQ(decode.windowsInFlight, std::min<std::size_t>(threads + 2, wholeWindows));
            } else {
                EXPECT_EQ(decode.windowsInFlight, threads + 2);
            }
            EXPECT_LE(decode.windowsInFlight * decode.windowBytes * DecodeBytesPerByte,
                      WindowMemoryBudget);
            EXPECT_EQ(decode.passGathers, threads < 3);

            // Sparser numbers let more windows fly, up to one per worker and four,
            // as many as the budget holds at that density; the encoder's text
            // (0.27 numbers per byte) lets 15 threads have 14 windows of 1 MiB.
            for (const double density : {1.0, 0.5, 0.27, 0.0}) {
                const std::size_t windows = decode.DecodeWindowsAt(density);
                EXPECT_GE(windows, decode.windowsInFlight);
                EXPECT_LE(windows, threads == 1 ? 2u : threads + 4u);
                if (windows > decode.windowsInFlight) {
                    EXPECT_LE(static_cast<double>(windows * decode.windowBytes) *
                                  DecodeBytesPerByteAt(density),
                              static_cast<double>(WindowMemoryBudget));
                }
            }
            if (threads == 15 && window == Default) {
                EXPECT_EQ(decode.DecodeWindowsAt(0.27), 14u);
            }
        }
}
