#pragma once
// The run's input, read one of two ways (RunPlan::ReadAtOffsets): in turn on the
// calling thread, or at offsets by the workers, each its own window. Both
// directions take their windows from here and learn from here how the input goes
// on after a window, so the rule for a short read lives in one place: a read at an
// offset that comes short is followed by one probe on the calling thread, which
// tells whether a byte follows after all, the input ends, or it fails. A failure
// ends the input: the windows before it are still written, then the failure is
// raised, in input order.
#include "engine/InputSource.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

// How the input goes on after a settled window's bytes: more of it, nothing (the
// window is the last), or a failure, which is raised once the window is written.
enum class End { More, Last, Failed };

// One window's read at an offset: asked for by the calling thread, done by a
// worker, settled by the calling thread once the worker is done.
struct WindowRead {
    std::int64_t offset = 0;
    std::size_t wanted = 0;
    std::size_t got = 0;
    std::exception_ptr failure;

    void Reset(std::int64_t at, std::size_t count) {
        offset = at;
        wanted = count;
        got = 0;
        failure = nullptr;
    }
};

class WindowReader {
public:
    void Start(InputSource& input, const PositionalInput* atOffsets) {
        input_ = &input;
        positional_ = atOffsets;
    }
    bool AtOffsets() const { return positional_ != nullptr; }

    // In turn, on the calling thread: up to `into`'s size, as many Reads as it
    // takes. The input has ended, or failed, when fewer come back.
    std::size_t Fill(std::span<std::uint8_t> into) {
        std::size_t got = 0;
        while (!done_ && got < into.size()) {
            std::size_t count = 0;
            try {
                count = input_->Read(into.data() + got, into.size() - got);
            } catch (...) {
                failure_ = std::current_exception();
                done_ = true;
                break;
            }
            if (count == 0)
                done_ = true;
            got += std::min(count, into.size() - got);
        }
        return got;
    }
    // In turn: how the input goes on after the bytes filled so far.
    End InTurn() const { return !done_ ? End::More : failure_ ? End::Failed : End::Last; }

    // At offsets, on a worker: the window's bytes into `into` (its size is the
    // read's `wanted`).
    void ReadAt(WindowRead& read, std::uint8_t* into) const {
        try {
            read.got =
                positional_->ReadAt({into, read.wanted}, static_cast<std::uint64_t>(read.offset));
        } catch (...) {
            read.got = 0;
            read.failure = std::current_exception();
        }
    }
    // At offsets, on a worker: bytes that another window reports on (an encoding
    // window's warm-up), whose failure is that window's: just how many came.
    std::size_t ReadQuietly(std::span<std::uint8_t> into, std::int64_t offset) const {
        try {
            return positional_->ReadAt(into, static_cast<std::uint64_t>(offset));
        } catch (...) {
            return 0;
        }
    }

    // At offsets, on the calling thread, once the worker's read is done: how the
    // input goes on after the bytes it got. A read that failed keeps none of its
    // bytes. A full read is followed by more input unless `askAfterFull`, which
    // probes right after it: a direction that must know at once whether a window
    // is the last asks here rather than wait for the next window's worker.
    End Settle(const WindowRead& read, bool askAfterFull) {
        if (read.failure)
            return Fail(read.failure);
        if (read.got == read.wanted && !askAfterFull)
            return End::More;
        const End after = Probe(read.offset + static_cast<std::int64_t>(read.got));
        // After a short read, a byte that is there after all is not read: the
        // window came short, so the input ends with it.
        return after == End::More && read.got < read.wanted ? End::Last : after;
    }

    bool Failed() const { return failure_ != nullptr; }
    void RaiseIfFailed() const {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    End Probe(std::int64_t offset) {
        std::uint8_t byte;
        WindowRead read;
        read.Reset(offset, 1);
        ReadAt(read, &byte);
        if (read.failure)
            return Fail(read.failure);
        return read.got == 1 ? End::More : End::Last;
    }
    End Fail(std::exception_ptr failure) {
        if (!failure_)
            failure_ = std::move(failure);
        return End::Failed;
    }

    InputSource* input_ = nullptr;
    const PositionalInput* positional_ = nullptr;
    bool done_ = false; // in turn: a Read returned 0 or raised
    std::exception_ptr failure_;
};
