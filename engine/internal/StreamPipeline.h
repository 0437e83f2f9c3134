#pragma once
// What the streaming encoder and decoder share: reading the input in turn or at
// offsets with one probe of its end, a bounded queue of windows in flight, and
// the release of the sink's pointers when a run fails.
#include "engine/InputSource.h"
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

// A read at an offset on a worker: the bytes it got, or its failure, which the
// calling thread raises in input order when it reaches the window.
struct ChunkRead {
    std::size_t count = 0;
    std::exception_ptr failure;
};
inline ChunkRead ReadChunkAt(const PositionalInput& input, std::int64_t offset,
                             std::uint8_t* buffer, std::size_t count) {
    ChunkRead read;
    try {
        read.count = input.ReadAt(static_cast<std::uint64_t>(offset), buffer, count);
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

// The one probe of input read at offsets, on the calling thread, at the offset
// right after the bytes a window got: whether a byte follows there, or the input
// ends, or fails (a short read means one of the last two).
struct Probe {
    enum class At { More, End, Failure } at;
    std::exception_ptr failure; // for Failure
};
inline Probe ProbeAt(const PositionalInput& input, std::int64_t offset) {
    std::uint8_t byte;
    const ChunkRead read = ReadChunkAt(input, offset, &byte, 1);
    if (read.failure)
        return {Probe::At::Failure, read.failure};
    return {read.count == 1 ? Probe::At::More : Probe::At::End, nullptr};
}

// The run's input, read one of two ways (RunPlan::ReadAtOffsets): in turn on the
// calling thread, or at offsets by the workers, each its own window, with the
// probe on the calling thread. Either way a failure ends the input: the windows
// before it are still written, then the failure is raised, in input order.
class ChunkSource {
public:
    void Start(InputSource& input, const PositionalInput* atOffsets) {
        input_ = &input;
        positional_ = atOffsets;
    }
    bool AtOffsets() const { return positional_ != nullptr; }

    // In turn: up to `capacity` bytes, as many Reads as it takes.
    std::size_t Fill(std::uint8_t* buffer, std::size_t capacity) {
        std::size_t got = 0;
        while (!done_ && got < capacity) {
            std::size_t count = 0;
            try {
                count = input_->Read(buffer + got, capacity - got);
            } catch (...) {
                failure_ = std::current_exception();
                done_ = true;
                break;
            }
            if (count == 0)
                done_ = true;
            got += std::min(count, capacity - got);
        }
        return got;
    }
    // In turn: the input ended, or failed.
    bool Done() const { return done_; }

    // At offsets, on a worker.
    ChunkRead ReadAt(std::int64_t offset, std::uint8_t* buffer, std::size_t count) const {
        return ReadChunkAt(*positional_, offset, buffer, count);
    }
    // At offsets, on the calling thread, right after the bytes a window got.
    Probe ProbeAt(std::int64_t offset) const { return ::ProbeAt(*positional_, offset); }
    // At offsets, on the calling thread: how the input ended where a window came
    // short (null for a plain end).
    void EndWith(std::exception_ptr failure) { failure_ = std::move(failure); }

    bool Failed() const { return failure_ != nullptr; }
    void RaiseIfFailed() const {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    InputSource* input_ = nullptr;
    const PositionalInput* positional_ = nullptr;
    bool done_ = false;
    std::exception_ptr failure_;
};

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
