#pragma once
// The writer of both directions for a sink that takes bytes at offsets (a
// regular file): once a window's output is final, its offset is known (the
// windows before it are settled), and a worker puts it there while the calling
// thread goes on with the next windows. The calling thread keeps what must go
// in order: the offsets, which failure is reported (the first in the output's
// order), and the output's end (SetEnd) however the run ends. Where the calling
// thread would only wait for the next window, it puts the output in place
// itself: with few workers it has the time, and the workers keep theirs.
//
// A window's output buffer goes with its placement and comes back to a later
// window once placed, so the window itself is free at once; a few placements
// fly at a time, which bounds the memory they hold.
//
// A failed placement (a full disk) ends the output where its window began, and
// then that window's output goes to the sink once more in order, as the ordered
// writer would have written it: so the output keeps every byte that fitted
// before the failure, and the failure reported is the sink's own.
#include "engine/Sinks.h"
#include "engine/internal/ThreadPool.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

template <typename Byte> class OutputPlacer {
public:
    // Placements in flight at most: enough that the calling thread rarely waits
    // for one, few enough that their buffers stay a small part of the run's memory.
    static constexpr std::size_t MostInFlight = 2;

    OutputPlacer(OutputSink& sink, PlacedOutput& output, std::uint64_t start)
        : sink_(sink), output_(output), end_(start) {}
    ~OutputPlacer() { SettleAll(); }
    OutputPlacer(const OutputPlacer&) = delete;
    OutputPlacer& operator=(const OutputPlacer&) = delete;

    // Puts the first `length` bytes of `buffer` after everything placed so far:
    // `here`, on the calling thread, or else by a worker, and then `buffer` (with
    // its `capacity`) is that of a placement that is done, or null. Raises the
    // failure of an earlier placement, or this one's, in order.
    void Place(std::unique_ptr<Byte[]>& buffer, std::size_t& capacity, std::size_t length,
               bool here) {
        Place(buffer, capacity, 0, length, here);
    }
    // The same for the `length` bytes from `buffer[from]` on.
    void Place(std::unique_ptr<Byte[]>& buffer, std::size_t& capacity, std::size_t from,
               std::size_t length, bool here) {
        Collect(false);
        const Byte* const bytes = buffer.get() + from;
        if (here) {
            try {
                output_.WriteAt(bytes, length, end_);
            } catch (...) {
                // Reported after the placements before it, which may fail too.
                placing_.push_back({{}, {}, 0, end_, bytes, length, std::current_exception()});
                Collect(true);
            }
            end_ += length;
            return;
        }
        Placing& placing = placing_.emplace_back();
        placing.offset = end_;
        placing.bytes = bytes;
        placing.length = length;
        placing.buffer = std::move(buffer);
        placing.capacity = std::exchange(capacity, 0);
        if (!spare_.empty()) {
            buffer = std::move(spare_.back().buffer);
            capacity = spare_.back().capacity;
            spare_.pop_back();
        }
        end_ += length;
        if (length > 0)
            placing.done = ThreadPool::Shared().Submit(
                [&output = output_, bytes, length, at = placing.offset] {
                    output.WriteAt(bytes, length, at);
                });
    }

    // Runs the run's windows (`run`, which places them) and then ends the
    // output however it ended: Finish on success, FinishFailing on a failure,
    // which is raised on.
    template <typename Run> void RunPlacing(Run&& run) {
        try {
            run();
        } catch (...) {
            FinishFailing();
            throw;
        }
        Finish();
    }

private:
    // The run succeeded: waits for every placement, raises the first that
    // failed, and ends the output after the last byte.
    void Finish() {
        Collect(true);
        End();
    }

    // The run is failing with another error: the output ends after the last
    // byte placed. A placement that failed is earlier in the output than that
    // error, so it is raised instead of the one under way; otherwise this
    // returns, and a failure to set the end is not the one to report either.
    void FinishFailing() {
        Collect(true);
        try {
            End();
        } catch (...) {
        }
    }

    struct Placing {
        ThreadPool::Ticket done;
        std::unique_ptr<Byte[]> buffer;
        std::size_t capacity = 0;
        std::uint64_t offset = 0;
        const Byte* bytes = nullptr; // the output, in `buffer` or the window's own
        std::size_t length = 0;
        std::exception_ptr failed; // a placement on the calling thread
    };

    // Takes the placements done at the front, in order (`all`: waits for each;
    // otherwise only while too many fly). A failed one ends the output before it.
    void Collect(bool all) {
        while (!placing_.empty() &&
               (all || placing_.size() >= MostInFlight || placing_.front().done.Done() ||
                !placing_.front().done.Valid())) {
            Placing& front = placing_.front();
            try {
                if (front.failed)
                    std::rethrow_exception(front.failed);
                if (front.done.Valid())
                    front.done.Wait();
            } catch (...) {
                // Everything before it is in place; what came after is cut off.
                end_ = front.offset;
                const std::unique_ptr<Byte[]> buffer = std::move(front.buffer);
                const Byte* const bytes = front.bytes;
                const std::size_t length = front.length;
                const std::exception_ptr failure = std::current_exception();
                SettleAll();
                try {
                    End();
                } catch (...) {
                    // The placement's failure is the one to report.
                    std::rethrow_exception(failure);
                }
                // The sink's own failure in order, where it fails again.
                sink_.Write(bytes, length);
                sink_.Release();
                throw;
            }
            if (front.buffer)
                spare_.push_back({{}, std::move(front.buffer), front.capacity, 0, nullptr, 0, {}});
            placing_.pop_front();
        }
    }

    // Once per run, however it ends, after every placement has returned.
    void End() {
        if (ended_)
            return;
        ended_ = true;
        output_.SetEnd(end_);
    }

    // Waits for every placement still flying; none may outlive its buffer.
    void SettleAll() noexcept {
        for (Placing& placing : placing_)
            placing.done.Settle();
        placing_.clear();
    }

    OutputSink& sink_;
    PlacedOutput& output_;
    std::uint64_t end_; // after the last byte handed out to be placed
    bool ended_ = false;
    std::deque<Placing> placing_;
    std::vector<Placing> spare_;
};
