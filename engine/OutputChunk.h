#pragma once
#include "Sinks.h"
#include <cstddef>
#include <memory>

// The engine's own output buffer. The loops write into it through a local cursor
// (so the compiler can keep the cursor in a register) and hand the gathered bytes
// to the sink with Flush: when the chunk is full, before every PumpEvents, before
// raising an error and before returning.
class OutputChunk {
public:
    static constexpr std::size_t Capacity = 64 * 1024;

    explicit OutputChunk(OutputSink& sink) : sink_(sink), data_(new char[Capacity]) {}

    char* begin() const { return data_.get(); }
    char* end() const { return data_.get() + Capacity; }

    // Hands [begin, cursor) to the sink and returns the empty chunk's cursor.
    char* Flush(char* cursor) {
        const auto count = static_cast<std::size_t>(cursor - begin());
        if (count > 0)
            sink_.Write(begin(), count);
        return begin();
    }

private:
    OutputSink& sink_;
    std::unique_ptr<char[]> data_;
};
