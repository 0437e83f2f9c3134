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

// The engine's one pool of worker threads, grown to the count a run asks for
// (RunPlan) and never shrunk. Tasks never wait for one
// another, so calls of the engine nested in a PumpEvents of another share the
// pool without deadlock.
//
// An idle worker looks at the queue for a short while (WorkerLooks, 50 µs) and
// then sleeps: a worker that looked again and again for work would take a core
// from a busy one (a profile of decryption showed a fifth of all the time spent
// so), while one that sleeps at once must be woken for the next task, which in
// a virtual machine costs more than the look. Nobody is woken who is not asleep.
//
// Waking a worker is dear for the submitter: in a virtual machine the wake of a
// halted core costs tens of microseconds, and a profile of decryption on 15
// threads found the calling thread spending two fifths of its time there. So the
// submitter wakes one worker only where no wake is on its way already and no
// worker is looking, and each woken worker that leaves work in the queue wakes
// the next: the wakes of a burst of tasks fall on the workers, which have time
// to spare.
//
// A waiter for a ticket looks at it for a short while before it sleeps: mostly
// the task ends within that while, and the waiter then goes on without being
// woken. It is the one thread that looks so, never a worker.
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
    // Workers asleep now, waiting for a task: a hint, it may change at once.
    unsigned Sleeping();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>> queue_;
    unsigned sleeping_ = 0; // under mutex_
    // Workers woken that have not yet looked at the queue; under mutex_.
    unsigned waking_ = 0;
    // Idle workers looking at the queue for a while before they sleep; under mutex_.
    unsigned looking_ = 0;
    // The queue's length, for those lookers to read without the lock.
    std::atomic<std::size_t> queued_{0};
    bool stopping_ = false; // under mutex_
    std::mutex growing_;    // held while workers_ changes
    std::vector<std::thread> workers_;
    std::atomic<unsigned> size_{0}; // workers_.size()
};
