#pragma once
// The ordered writer's side that both directions share, on the calling thread:
// a window's output handed to the sink in pieces that stay put until the window
// is written (WriteStable), cut where progress is reported; the report itself;
// and the release once the window is done. Where the cuts fall is each
// direction's own (EncoderReportPoints, DecoderReportPoints).
//
// Where the sink can be written at offsets and the run has workers, a window's
// pieces are not handed over in order: once the window is settled its offset is
// known, and a worker puts its bytes there while the calling thread goes on. The
// writes are then collected in input order, so that the first that failed is the
// failure reported, and the output ends at the last byte before it.
#include "engine/Sinks.h"
#include "engine/internal/ThreadPool.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>

class WindowWriter {
public:
    // `parallel`: the run has workers to write with.
    WindowWriter(OutputSink& output, ProgressSink& progress, std::int64_t inputSize, bool parallel)
        : output_(output), progress_(progress), inputSize_(inputSize),
          positional_(parallel ? output.Positional() : nullptr) {}

    OutputSink& Output() { return output_; }
    // The size the percentages are computed over, or negative for a stream.
    std::int64_t InputSize() const { return inputSize_; }

    void Piece(const void* bytes, std::size_t count) {
        if (!positional_) {
            output_.WriteStable(bytes, count);
            return;
        }
        if (count == 0)
            return;
        const auto* from = static_cast<const std::uint8_t*>(bytes);
        if (run_.count > 0 && run_.bytes + run_.count == from) {
            run_.count += count;
            return;
        }
        // A window's pieces follow one another in its buffer; should one not, the
        // bytes so far go out here, so that one ticket still covers the window.
        if (run_.count > 0)
            WriteRunHere();
        run_ = {from, count};
    }
    // Progress after `processed` input bytes: the count for a stream, otherwise
    // the percentage `percent()` gives.
    template <typename Percent> void Report(std::int64_t processed, Percent&& percent) {
        if (inputSize_ < 0)
            progress_.ShowProcessed(processed);
        else
            progress_.ShowPercent(percent());
        progress_.PumpEvents();
    }
    // The window is written: its buffers may be reused once the ticket returned is
    // done (an empty one where the sink was given them in order and released them).
    ThreadPool::Ticket WindowDone() {
        if (!positional_) {
            output_.Release();
            return {};
        }
        ThreadPool::Ticket written = SubmitRun();
        // A write that failed is raised here, in input order, as soon as it is seen.
        while (!pending_.empty() && pending_.front().ticket.Done())
            CollectFront();
        return written;
    }

    // Before the engine returns: every write done, in order, and the output's end.
    void Finish() {
        if (!positional_)
            return;
        SubmitRun();
        while (!pending_.empty())
            CollectFront();
        positional_->EndAt(size_);
    }
    // Before the engine raises `failure`: every write waited for; a write that
    // failed comes before the failure under way in input order, so it is the one
    // raised. The output ends before the first write that failed.
    [[noreturn]] void Abandon(std::exception_ptr failure) {
        if (positional_) {
            try {
                SubmitRun();
            } catch (...) {
                failure = std::current_exception();
            }
            std::exception_ptr first;
            std::uint64_t end = size_;
            for (Pending& write : pending_) {
                write.ticket.Settle();
                if (!first) {
                    try {
                        write.ticket.Wait();
                    } catch (...) {
                        first = std::current_exception();
                        end = write.offset;
                    }
                }
            }
            pending_.clear();
            try {
                positional_->EndAt(end);
            } catch (...) {
            }
            if (first)
                failure = first;
        }
        std::rethrow_exception(failure);
    }

private:
    struct Run {
        const std::uint8_t* bytes = nullptr;
        std::size_t count = 0;
    };
    struct Pending {
        ThreadPool::Ticket ticket;
        std::uint64_t offset;
    };

    ThreadPool::Ticket SubmitRun() {
        if (run_.count == 0)
            return {};
        const Run run = run_;
        const std::uint64_t offset = size_;
        run_ = {};
        size_ += run.count;
        ThreadPool::Ticket ticket =
            ThreadPool::Shared().Submit([output = positional_, run, offset] {
                output->WriteAt({run.bytes, run.count}, offset);
            });
        pending_.push_back({ticket, offset});
        return ticket;
    }
    void WriteRunHere() {
        while (!pending_.empty())
            CollectFront();
        positional_->WriteAt({run_.bytes, run_.count}, size_);
        size_ += run_.count;
        run_ = {};
    }
    // A failed write stays at the front, for Abandon to end the output before it.
    void CollectFront() {
        pending_.front().ticket.Wait();
        pending_.pop_front();
    }

    OutputSink& output_;
    ProgressSink& progress_;
    const std::int64_t inputSize_;
    PositionalOutput* const positional_;
    Run run_;                     // the current window's bytes, not yet given out
    std::uint64_t size_ = 0;      // bytes given out to be written at offsets
    std::deque<Pending> pending_; // writes not collected yet, in input order
};
