#pragma once
#include "engine/BufferedSink.h"
#include "system/File.h"
#include <cstdint>
#include <span>

// The engine's output sink for an open file, buffered. A failed write raises the
// file's SystemError as it is: the tool's message is made from its file, position and
// reason, so nothing of it may be lost on the way (the window's FileOutputSink, which
// shows its own words, raises its own error instead). The sink neither owns nor
// closes the file: OutputFile does, and only it knows whether a failed run's output
// is to be kept or thrown away, so the sink has no quiet way out to offer.
//
// On a regular file the engine's workers may also put their output in place
// (Placed): offsets count from where the file stood when the sink was made.
class BufferedFileSink : public BufferedSink, private PlacedOutput {
public:
    BufferedFileSink(zsys::File& file, bool placeable)
        : file_(file), placeable_(placeable),
          base_(placeable ? file.Seek(0, zsys::SeekFrom::Current) : 0) {}

    PlacedOutput* Placed() override { return placeable_ ? this : nullptr; }

private:
    void WriteOut(const void* bytes, std::size_t count) override { file_.Write(bytes, count); }
    std::uint64_t BeginPlacing() override {
        Flush();
        return file_.Seek(0, zsys::SeekFrom::Current) - base_;
    }
    void WriteAt(const void* bytes, std::size_t count, std::uint64_t offset) override {
        file_.WriteAt(std::span(static_cast<const std::uint8_t*>(bytes), count), base_ + offset);
    }
    void SetEnd(std::uint64_t size) override {
        file_.Truncate(base_ + size);
        file_.Seek(static_cast<std::int64_t>(base_ + size), zsys::SeekFrom::Begin);
    }

    zsys::File& file_;
    const bool placeable_;
    const std::uint64_t base_;
};
