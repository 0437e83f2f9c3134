#pragma once
#include <cstddef>
#include <cstdint>

// Where the engine's output goes. The engine gathers its numbers (or bytes) and
// hands them over in pieces, in order, on the calling thread, mostly by
// WriteStable from its own window buffers: before every PumpEvents, before it
// raises an error and before it returns. So after a failure the sink has been
// given everything produced before it. A sink reports its own failures by throwing.
class PlacedOutput;

class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void Write(const void* bytes, std::size_t count) = 0;
    // Like Write, for bytes that stay where they are, unchanged, until the next
    // Release: the sink may point at them instead of copying them, and hand them on
    // by Release at the latest. The engine hands over its own buffers this way.
    virtual void WriteStable(const void* bytes, std::size_t count) { Write(bytes, count); }
    // The engine is about to reuse or free what it gave to WriteStable: the sink
    // must be done with it when this returns. Called before the engine returns, and
    // before it raises (then a failure of the sink here is not reported).
    virtual void Release() {}
    // The sink's placed form when it can also take bytes at offsets from any
    // thread (a regular file), or null (a pipe, a terminal, memory): then the
    // engine may let its workers put each window's output in its place at once,
    // instead of handing everything over in order on the calling thread.
    virtual PlacedOutput* Placed() { return nullptr; }
};

// Output put at offsets, for a sink whose Placed() is not null. Offsets count
// from the first byte the sink was given. What was given in order before a run
// (a header) is handed on by BeginPlacing; after that, in one run, the engine
// only places. Every failure stays reported in order: a worker's failed
// WriteAt is raised on the calling thread when its window's turn comes, and
// whatever was placed beyond the last good byte is cut off by SetEnd. The
// encoder then writes the failed range once more in order (Write, Release),
// so that the sink keeps what fits of it, as without placing. A
// progress report may come while the bytes before it are still being placed.
class PlacedOutput {
public:
    virtual ~PlacedOutput() = default;
    // Called once on the calling thread before the first WriteAt: hands on what
    // the sink was given in order so far, and returns how many bytes that was,
    // the offset where the placed bytes begin.
    virtual std::uint64_t BeginPlacing() = 0;
    // Puts all `count` bytes at `offset`, or raises. Called on worker threads and
    // the calling thread, at the same time for ranges that never overlap.
    virtual void WriteAt(const void* bytes, std::size_t count, std::uint64_t offset) = 0;
    // The output ends after `size` bytes: called once on the calling thread when
    // a run that placed bytes ends, fails or is cancelled, after every WriteAt
    // has returned.
    virtual void SetEnd(std::uint64_t size) = 0;
};

// Progress of an encryption or decryption (EncodeStream, DecodeStream and the
// whole-input calls over them). Conceptually called after every byte
// (ShowPercent, then PumpEvents); the engine calls it at report points only:
// after the first byte, whenever the percentage changes, every ProgressStride
// bytes, and after the last byte. The percentages are those of the formulas.
// ProgressStride counts input bytes when encoding and decoded bytes when decoding;
// the output gathered so far is handed to the OutputSink before each call.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void ShowPercent(int percent) = 0;
    virtual void PumpEvents() = 0;
    // Instead of ShowPercent when the input's size is not known (a stream): the
    // input bytes consumed so far (plain bytes when encoding, cipher text when
    // decoding).
    virtual void ShowProcessed(std::int64_t /*inputBytes*/) {}
};

// A sink that ignores progress (scripts, tests).
class NullProgressSink : public ProgressSink {
public:
    void ShowPercent(int) override {}
    void PumpEvents() override {}
};

inline constexpr std::size_t ProgressStride = 4096;
