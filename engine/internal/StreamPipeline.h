#pragma once
// What the streaming encoder and decoder share besides their WindowReader: a
// bounded queue of windows in flight, the loop over it, and the release of the
// sink's pointers when a run fails.
#include "engine/Sinks.h"
#include "engine/internal/ThreadPool.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

// Releases what the engine handed to the sink when a run ends by an exception,
// before the windows that hold it go away. A failure of the sink then is not the
// one to report: the exception under way is.
class ReleaseOnFailure {
public:
    explicit ReleaseOnFailure(OutputSink& output)
        : output_(output), exceptions_(std::uncaught_exceptions()) {}
    ~ReleaseOnFailure() {
        if (std::uncaught_exceptions() > exceptions_) {
            try {
                output_.Release();
            } catch (...) {
            }
        }
    }
    ReleaseOnFailure(const ReleaseOnFailure&) = delete;
    ReleaseOnFailure& operator=(const ReleaseOnFailure&) = delete;

private:
    OutputSink& output_;
    int exceptions_;
};

// Windows in input order, their objects (and buffers) reused once written. Every
// window type has WaitForTasks, to wait for every task it has handed out, and
// Reuse, to drop the tickets of its last use.
template <typename Window> class WindowQueue {
public:
    Window& PushBack() {
        std::unique_ptr<Window> window;
        if (spare_.empty()) {
            window = std::make_unique<Window>();
        } else {
            window = std::move(spare_.back());
            spare_.pop_back();
        }
        window->Reuse();
        windows_.push_back(std::move(window));
        return *windows_.back();
    }
    void PopBack() {
        spare_.push_back(std::move(windows_.back()));
        windows_.pop_back();
    }
    Window& Front() { return *windows_.front(); }
    Window& Back() { return *windows_.back(); }
    Window& operator[](std::size_t index) { return *windows_[index]; }
    void PopFront() {
        spare_.push_back(std::move(windows_.front()));
        windows_.pop_front();
    }
    std::size_t Size() const { return windows_.size(); }
    bool Empty() const { return windows_.empty(); }

    // Before the windows go away: no worker may still be writing into one.
    void WaitForAll() noexcept {
        for (auto& window : windows_)
            window->WaitForTasks();
    }

private:
    std::deque<std::unique_ptr<Window>> windows_;
    std::vector<std::unique_ptr<Window>> spare_;
};

// The calling thread's loop that both directions run, over a queue of windows in
// input order: fill (read the next windows in turn, or hand their reads to
// workers, and prepare them in order), then take the front window and settle it
// (wait for its work and do the ordered step on it), write it, release it. The
// work between fill and settle runs on the pool, or inline where the run has no
// workers. A Stage has:
//   void Fill();
//   std::optional<bool> Settle(Window&);  // whether it is the last window, or
//                                         // nothing when the input ended before it
//   bool Write(Window&, bool last);       // false when the run ends in it
//   void Written();                       // the front window is gone
//   void RaiseReadFailure();              // a read failure met on the way
template <typename Stage, typename Window, typename Writer>
void RunWindows(Stage& stage, WindowQueue<Window>& queue, Writer& writer) {
    for (;;) {
        stage.Fill();
        if (queue.Empty())
            break;
        Window& window = queue.Front();
        const std::optional<bool> last = stage.Settle(window);
        if (!last)
            break;
        const bool more = stage.Write(window, *last);
        writer.WindowDone();
        queue.PopFront();
        stage.Written();
        if (!more)
            break;
    }
    stage.RaiseReadFailure();
}
