/*
 * Runs submitted tasks on a fixed set of threads that take them from one queue in order. Submit
 * wraps each task so that its end, or its exception, is recorded in a state shared with the
 * ticket, where Wait and Settle look for it. One mutex guards the queue and the stop flag; each
 * ticket's state has its own.
 */
#include "ThreadPool.h"
#include <algorithm>

void ThreadPool::Ticket::Wait() {
    std::unique_lock lock(state_->mutex);
    state_->doneChanged.wait(lock, [this] { return state_->done; });
    if (state_->error)
        std::rethrow_exception(state_->error);
}

// Waits like Wait but leaves a task's error unraised; an empty ticket returns at once.
void ThreadPool::Ticket::Settle() noexcept {
    if (!state_)
        return;
    std::unique_lock lock(state_->mutex);
    state_->doneChanged.wait(lock, [this] { return state_->done; });
}

ThreadPool& ThreadPool::Shared() {
    // hardware_concurrency may return 0, which would leave no worker to run tasks.
    static ThreadPool pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}

ThreadPool::ThreadPool(unsigned threads) {
    workers_.reserve(threads);
    for (unsigned k = 0; k < threads; ++k)
        workers_.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

ThreadPool::Ticket ThreadPool::Submit(std::function<void()> task) {
    Ticket ticket;
    ticket.state_ = std::make_shared<Ticket::State>();
    auto run = [task = std::move(task), state = ticket.state_] {
        std::exception_ptr error;
        try {
            task();
        } catch (...) {
            // An exception leaving a worker's thread function would end the program.
            error = std::current_exception();
        }
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
            state->error = error;
        }
        state->doneChanged.notify_all();
    };
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(run));
    }
    queueChanged_.notify_one();
    return ticket;
}

void ThreadPool::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping alone is not enough to leave: queued tasks still run first, so their
            // tickets complete.
            if (queue_.empty())
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs unlocked, so other workers can take tasks meanwhile.
        task();
    }
}

unsigned EngineThreads(unsigned wanted) {
    constexpr unsigned Most = 256;
    return std::min(wanted == 0 ? ThreadPool::Shared().Size() : wanted, Most);
}
