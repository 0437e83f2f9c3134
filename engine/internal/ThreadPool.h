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

// The engine's one pool of worker threads, sized to the hardware and started on
// first use. Tasks never wait for one another, so calls of the engine nested in a
// PumpEvents of another share the pool without deadlock.
//
// The engine hands out a task every fraction of a millisecond and waits for each.
// Waking a sleeping thread costs tens of microseconds on a virtual machine, so
// workers and waiters first look again for a short while before they sleep, and
// nobody is woken who is not asleep.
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

    unsigned Size() const { return static_cast<unsigned>(workers_.size()); }
    Ticket Submit(std::function<void()> task);

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>> queue_;
    std::atomic<std::size_t> queued_{0}; // queue_.size(), for looking without the lock
    unsigned sleeping_ = 0;              // under mutex_
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The number of workers a call keeps busy: the pool's size for 0, otherwise
// `wanted` (more than the pool has only queue up, which tests use on small machines).
unsigned EngineThreads(unsigned wanted);
