#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// An output that can also be written at any offset, by several threads at once (a
// file of the program's own): the engine's workers then put each window's output
// in place themselves, as soon as the windows before it are settled and its offset
// is known, instead of handing it over in order on the calling thread.
class PositionalOutput {
public:
    // All of `bytes` at `offset`, counted from the first byte the engine writes
    // (what the sink was given before comes before it). Raises on failure. Called
    // from workers, at the same time, for pieces that do not overlap.
    virtual void WriteAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) const = 0;
    // On the calling thread, once every WriteAt has returned, before the engine
    // returns or raises: its output ends after `size` bytes, and whatever lies
    // beyond (written for windows after a failure) is not output. Raises on
    // failure, which the engine reports unless it is raising already.
    virtual void EndAt(std::uint64_t size) = 0;

protected:
    ~PositionalOutput() = default;
};

// Where the engine's output goes. The engine gathers its numbers (or bytes) and
// hands them over in pieces, in order, on the calling thread, mostly by
// WriteStable from its own window buffers: before every PumpEvents, before it
// raises an error and before it returns. So after a failure the sink has been
// given everything produced before it. A sink reports its own failures by throwing.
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
    // The same output written at offsets, or null. Asked once, before the engine's
    // first byte; where it answers, the engine writes only through it (and ends with
    // EndAt), and reports progress as its workers are given the bytes.
    virtual PositionalOutput* Positional() { return nullptr; }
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
