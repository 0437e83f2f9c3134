#pragma once
#include "engine/BufferedSink.h"
#include "system/File.h"

// The engine's output sink for an open file, buffered. A failed write raises the
// file's SystemError.
class BufferedFileSink : public BufferedSink {
public:
    explicit BufferedFileSink(zsys::File& file) : file_(file) {}

private:
    void WriteOut(const void* bytes, std::size_t count) override { file_.Write(bytes, count); }

    zsys::File& file_;
};
