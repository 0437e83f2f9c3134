/*
 * Queues copied and stable bytes in one list of pieces, which Flush passes to WriteOut in the
 * order they were appended; buffer space is reused only after that.
 */
#include "engine/BufferedSink.h"
#include <cstring>
#include <utility>

BufferedSink::BufferedSink() : buffer_(std::make_unique_for_overwrite<char[]>(Capacity)) {}

void BufferedSink::Write(const void* bytes, std::size_t count) {
    // Subtracting keeps a huge count from overflowing. With 1048000 bytes used, 576 are free, so a
    // count of 1000 flushes first.
    if (count > Capacity - used_)
        Flush();
    if (count >= Capacity) {
        WriteOut(bytes, count);
        return;
    }
    if (count == 0)
        return;
    char* const copy = buffer_.get() + used_;
    std::memcpy(copy, bytes, count);
    used_ += count;
    Append(copy, count);
}

void BufferedSink::WriteStable(const void* bytes, std::size_t count) {
    if (count > 0)
        Append(static_cast<const char*>(bytes), count);
}

void BufferedSink::Append(const char* bytes, std::size_t count) {
    if (!pieces_.empty() && pieces_.back().bytes + pieces_.back().count == bytes)
        pieces_.back().count += count;
    else
        pieces_.push_back({bytes, count});
}

void BufferedSink::Flush() {
    if (pieces_.empty())
        return;
    // The copies stay in the buffer while they are written out; only the list of
    // pieces is emptied first.
    writing_.clear();
    std::swap(writing_, pieces_);
    // The destructor resets used_ even when WriteOut raises, so the next Write starts at the
    // buffer's front.
    struct EmptyBuffer {
        std::size_t& used;
        ~EmptyBuffer() { used = 0; }
    } emptied{used_};
    for (const Piece& piece : writing_)
        WriteOut(piece.bytes, piece.count);
}
