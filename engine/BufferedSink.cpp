#include "engine/BufferedSink.h"
#include <cstring>

BufferedSink::BufferedSink() : buffer_(std::make_unique_for_overwrite<char[]>(Capacity)) {}

void BufferedSink::Write(const void* bytes, std::size_t count) {
    if (count > Capacity - used_)
        Flush();
    if (count >= Capacity) {
        WriteOut(bytes, count);
        return;
    }
    std::memcpy(buffer_.get() + used_, bytes, count);
    used_ += count;
}

void BufferedSink::Flush() {
    if (used_ == 0)
        return;
    const std::size_t count = used_;
    used_ = 0;
    WriteOut(buffer_.get(), count);
}
