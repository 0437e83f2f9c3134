#pragma once
#include "engine/Sinks.h"
#include <cstddef>
#include <memory>
#include <vector>

// An output sink that gathers what it is given and hands it on in large pieces:
// when its buffer is full, on Flush and on Release. Bytes given to Write are
// copied into the buffer (a piece as large as the buffer goes straight through);
// bytes given to WriteStable are only pointed at until Release, and pieces that
// follow one another in memory reach the derived sink as one. The derived sink
// says where the bytes go, and raises its own error when they cannot get there.
class BufferedSink : public OutputSink {
public:
    static constexpr std::size_t Capacity = 1 << 20;

    void Write(const void* bytes, std::size_t count) override;
    void WriteStable(const void* bytes, std::size_t count) override;
    void Release() override { Flush(); }
    // Emptied first: after a failed hand-over the bytes are not offered a second time.
    void Flush();

protected:
    BufferedSink();
    ~BufferedSink() override = default;

    // Hands `count` bytes on, all of them, or raises.
    virtual void WriteOut(const void* bytes, std::size_t count) = 0;

private:
    struct Piece {
        const char* bytes;
        std::size_t count;
    };
    void Append(const char* bytes, std::size_t count);

    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::vector<Piece> pieces_; // in order: copies in buffer_ and stable bytes elsewhere
    std::vector<Piece> writing_;
};
