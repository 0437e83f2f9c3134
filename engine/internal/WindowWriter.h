#pragma once
// The ordered writer's side that both directions share, on the calling thread:
// a window's output handed to the sink in pieces that stay put until the window
// is written (WriteStable), cut where progress is reported; the report itself;
// and the release once the window is done. Where the cuts fall is each
// direction's own (EncoderReportPoints, DecoderReportPoints).
#include "engine/Sinks.h"
#include <cstddef>
#include <cstdint>

class WindowWriter {
public:
    WindowWriter(OutputSink& output, ProgressSink& progress, std::int64_t inputSize)
        : output_(output), progress_(progress), inputSize_(inputSize) {}

    OutputSink& Output() { return output_; }
    // The size the percentages are computed over, or negative for a stream.
    std::int64_t InputSize() const { return inputSize_; }

    void Piece(const void* bytes, std::size_t count) { output_.WriteStable(bytes, count); }
    // Progress after `processed` input bytes: the count for a stream, otherwise
    // the percentage `percent()` gives.
    template <typename Percent> void Report(std::int64_t processed, Percent&& percent) {
        if (inputSize_ < 0)
            progress_.ShowProcessed(processed);
        else
            progress_.ShowPercent(percent());
        progress_.PumpEvents();
    }
    // The window's buffers are about to be reused.
    void WindowDone() { output_.Release(); }

private:
    OutputSink& output_;
    ProgressSink& progress_;
    const std::int64_t inputSize_;
};
