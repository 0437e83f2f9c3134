#pragma once
// The decoder's last stage, on the calling thread, in input order: a window's
// key bytes handed to the sink, cut at the report points, then the failure the
// window holds, if any. Only this stage raises the cipher text's failures, so
// that the sink has the bytes of every number before the failing one.
#include "engine/KeyFile.h"
#include "engine/internal/DecodeWindow.h"
#include "engine/internal/ProgressPoints.h"
#include "engine/internal/WindowWriter.h"
#include <cstddef>
#include <cstdint>

class DecodeWriter {
public:
    DecodeWriter(const KeyBuffer& key, OutputSink& output, ProgressSink& progress,
                 std::int64_t inputSize)
        : key_(key), writer_(output, progress, inputSize), reports_(inputSize) {}

    // The bytes are placed (OutputPlacer): the writer only goes through them,
    // in order, for its reports and failures.
    void CountOnly() { countOnly_ = true; }

    OutputSink& Output() { return writer_.Output(); }
    // Writes the window; false when decoding ends in it. `bytesRead`: the input
    // bytes read so far, for the report after the input's last number.
    bool Write(const DecodeWindow& job, std::int64_t bytesRead);
    void WindowDone() { writer_.WindowDone(); }
    // After the last window: the report after the input's last number where no
    // window gave it, as when the input ended right after a full window, elsewhere
    // than announced (the window that found the end held no number).
    void Finish(std::int64_t bytesRead);

private:
    void Report(std::int64_t readPoint);
    // The window's bytes [from, from + count): its buffer has gone with its
    // placement where they are placed.
    void Hand(const std::uint8_t* bytes, std::size_t from, std::size_t count) {
        if (!countOnly_)
            writer_.Piece(bytes + from, count);
    }

    const KeyBuffer& key_;
    WindowWriter writer_;
    DecoderReportPoints reports_;
    std::int64_t reportAt_ = 0; // the first number always reports
    std::size_t sinceReport_ = 0;
    std::int64_t lastReadPoint_ = 0; // after the last number written, at the window's end
    int shownPercent_ = 0;           // by the last report with its read point
    bool countOnly_ = false;
};
