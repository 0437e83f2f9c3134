#pragma once
#include "engine/Sinks.h"
#include <cstddef>
#include <memory>

// An output sink that gathers what it is given into one buffer and hands it on in
// large pieces: when the buffer is full and on Flush. A piece as large as the buffer
// goes straight through. The derived sink says where the bytes go, and raises its
// own error when they cannot get there.
class BufferedSink : public OutputSink {
public:
    static constexpr std::size_t Capacity = 1 << 20;

    void Write(const void* bytes, std::size_t count) override;
    // Emptied first: after a failed hand-over the bytes are not offered a second time.
    void Flush();

protected:
    BufferedSink();
    ~BufferedSink() override = default;

    // Hands `count` bytes on, all of them, or raises.
    virtual void WriteOut(const void* bytes, std::size_t count) = 0;

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};
