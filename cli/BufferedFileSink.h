#pragma once
#include "engine/BufferedSink.h"
#include "system/File.h"
#include <cstdint>
#include <span>

// The engine's output sink for an open file, buffered. A failed write raises the
// file's SystemError, and the run ends with it: the command line has nobody to
// ask, and a staged output that failed is dropped whole.
//
// A file of the program's own (`atOffsets`: a staged output, which nobody else
// reads or writes before it takes its place) is also offered to the engine's
// workers to write at offsets. A stream, or standard output that may be a file
// opened for appending, is written in order only.
class BufferedFileSink : public BufferedSink, private PositionalOutput {
public:
    explicit BufferedFileSink(zsys::File& file, bool atOffsets = false)
        : file_(file), atOffsets_(atOffsets) {}

    PositionalOutput* Positional() override {
        if (!atOffsets_)
            return nullptr;
        // What came before (the header) goes first; the engine counts from after it.
        Flush();
        base_ = file_.Seek(0, zsys::SeekFrom::Current);
        return this;
    }

private:
    void WriteOut(const void* bytes, std::size_t count) override { file_.Write(bytes, count); }
    void WriteAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) const override {
        file_.WriteAt(bytes, base_ + offset);
    }
    void EndAt(std::uint64_t size) override {
        file_.Truncate(base_ + size);
        file_.Seek(static_cast<std::int64_t>(base_ + size), zsys::SeekFrom::Begin);
    }

    zsys::File& file_;
    const bool atOffsets_;
    std::uint64_t base_ = 0;
};
