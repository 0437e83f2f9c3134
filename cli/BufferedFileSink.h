#pragma once
#include "engine/BufferedSink.h"
#include "system/File.h"

// The engine's output sink for an open file, buffered. A failed write raises the
// file's SystemError as it is: the tool's message is made from its file, position and
// reason, so nothing of it may be lost on the way (the window's FileOutputSink, which
// shows its own words, raises its own error instead). The sink neither owns nor
// closes the file: OutputFile does, and only it knows whether a failed run's output
// is to be kept or thrown away, so the sink has no quiet way out to offer.
class BufferedFileSink : public BufferedSink {
public:
    explicit BufferedFileSink(zsys::File& file) : file_(file) {}

private:
    void WriteOut(const void* bytes, std::size_t count) override { file_.Write(bytes, count); }

    zsys::File& file_;
};
