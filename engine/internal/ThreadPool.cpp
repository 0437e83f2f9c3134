#include "engine/internal/ThreadPool.h"
#include <algorithm>
#include <chrono>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How long a waiter looks at its ticket before it sleeps: about what one wake
// costs in a virtual machine, so that a task ending sooner saves the wake and a
// longer one costs the waiter little more than the wake would have.
constexpr std::chrono::microseconds WaiterLooks{50};
// How long an idle worker looks at the queue before it sleeps. Measured on 512
// MiB of decryption: 7 % faster on 4 threads than sleeping at once (the next
// window's tasks come within it), the same on 2 and 15, and never slower.
constexpr std::chrono::microseconds WorkerLooks{50};

void PauseBriefly() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Looks at `ready` again and again for up to `look`; whether it came true.
template <typename Ready> bool LookFor(std::chrono::microseconds look, Ready&& ready) {
    const auto until = std::chrono::steady_clock::now() + look;
    do {
        for (int k = 0; k < 64; ++k) {
            PauseBriefly();
            if (ready())
                return true;
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

} // namespace

void ThreadPool::Ticket::WaitForDone() const noexcept {
    State& state = *state_;
    if (state.done.load(std::memory_order_acquire))
        return;
    if (LookFor(WaiterLooks, [&] { return state.done.load(std::memory_order_acquire); }))
        return;
    std::unique_lock lock(state.mutex);
    state.waiting = true;
    state.doneChanged.wait(lock, [&] { return state.done.load(std::memory_order_acquire); });
}

void ThreadPool::Ticket::Wait() {
    WaitForDone();
    if (state_->error)
        std::rethrow_exception(state_->error);
}

void ThreadPool::Ticket::Settle() noexcept {
    if (state_)
        WaitForDone();
}

ThreadPool& ThreadPool::Shared() {
    // Empty until a run reserves its workers: a process allowed fewer cores than
    // the machine has starts no more threads than it asks for.
    static ThreadPool pool(0);
    return pool;
}

ThreadPool::ThreadPool(unsigned threads) {
    Reserve(threads);
}

void ThreadPool::Reserve(unsigned threads) {
    std::lock_guard lock(growing_);
    while (workers_.size() < threads) {
        workers_.emplace_back([this] { Work(); });
        size_.store(static_cast<unsigned>(workers_.size()), std::memory_order_release);
    }
}

unsigned ThreadPool::Sleeping() {
    std::lock_guard lock(mutex_);
    return sleeping_;
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    std::lock_guard lock(growing_);
    for (auto& worker : workers_)
        worker.join();
}

ThreadPool::Ticket ThreadPool::Submit(std::function<void()> task) {
    Ticket ticket;
    ticket.state_ = std::make_shared<Ticket::State>();
    auto run = [task = std::move(task), state = ticket.state_] {
        try {
            task();
        } catch (...) {
            state->error = std::current_exception();
        }
        bool waiting;
        {
            // Under the lock, so that a waiter either sees done before it sleeps
            // or has said that it sleeps.
            std::lock_guard lock(state->mutex);
            state->done.store(true, std::memory_order_release);
            waiting = state->waiting;
        }
        if (waiting)
            state->doneChanged.notify_all();
    };
    bool wake;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(run));
        queued_.store(queue_.size(), std::memory_order_release);
        // A worker on its way will find this task, or wake one that does.
        wake = sleeping_ > waking_ && waking_ == 0 && looking_ == 0;
        if (wake)
            ++waking_;
    }
    if (wake)
        queueChanged_.notify_one();
    return ticket;
}

void ThreadPool::Work() {
    for (;;) {
        std::function<void()> task;
        bool wakeNext = false;
        {
            std::unique_lock lock(mutex_);
            if (!stopping_ && queue_.empty()) {
                ++looking_;
                lock.unlock();
                LookFor(WorkerLooks, [&] { return queued_.load(std::memory_order_acquire) > 0; });
                lock.lock();
                --looking_;
            }
            while (!stopping_ && queue_.empty()) {
                ++sleeping_;
                queueChanged_.wait(lock);
                --sleeping_;
                // Woken or not, this worker has looked: a wake on its way is
                // spent (a spurious wake-up may spend another's, whose task this
                // worker then takes or passes on below).
                if (waking_ > 0)
                    --waking_;
            }
            if (queue_.empty())
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
            queued_.store(queue_.size(), std::memory_order_release);
            // Tasks left behind and nobody on the way to them: pass the wake on.
            wakeNext = !queue_.empty() && sleeping_ > waking_ && waking_ == 0 && looking_ == 0;
            if (wakeNext)
                ++waking_;
        }
        if (wakeNext)
            queueChanged_.notify_one();
        task();
    }
}
