#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The engine's one pool of worker threads, started on first use with one per
// core and grown when a run asks for more (RunPlan). Tasks never wait for one
// another, so calls of the engine nested in a PumpEvents of another share the
// pool without deadlock.
//
// The engine hands out a task every fraction of a millisecond and waits for each.
// Waking a sleeping thread costs tens of microseconds on a virtual machine, so an
// idle worker first looks again for a short while before it sleeps, and nobody is
// woken who is not asleep. A waiter for a ticket sleeps at once: it waits while
// every worker is busy, and looking again would take a core from one of them.
class ThreadPool {
public:
    // A task's completion, awaited on the submitting thread.
    class Ticket {
    public:
        // Waits for the task; raises what the task raised.
        void Wait();
        bool Valid() const { return state_ != nullptr; }
        // The task has ended (then Wait does not block).
        bool Done() const { return state_ && state_->done.load(std::memory_order_acquire); }
        // Waits, if there is a task, and drops what it raised: before the task's
        // data goes away.
        void Settle() noexcept;

    private:
        friend class ThreadPool;
        struct State {
            std::atomic<bool> done{false};
            std::mutex mutex;
            std::condition_variable doneChanged;
            bool waiting = false;     // under mutex
            std::exception_ptr error; // written before done
        };
        void WaitForDone() const noexcept;
        std::shared_ptr<State> state_;
    };

    static ThreadPool& Shared();

    explicit ThreadPool(unsigned threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    unsigned Size() const { return size_.load(std::memory_order_acquire); }
    // Starts workers until there are at least `threads`.
    void Reserve(unsigned threads);
    Ticket Submit(std::function<void()> task);
    // Workers asleep now, waiting for a task (for tests).
    unsigned Sleeping();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>> queue_;
    std::atomic<std::size_t> queued_{0}; // queue_.size(), for looking without the lock
    unsigned sleeping_ = 0;              // under mutex_
    bool stopping_ = false;              // under mutex_
    std::mutex growing_;                 // held while workers_ changes
    std::vector<std::thread> workers_;
    std::atomic<unsigned> size_{0}; // workers_.size()
};
