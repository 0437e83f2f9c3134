#pragma once
#include <cstdint>

// The percentages the engine shows, and where it shows them. Conceptually progress
// follows every byte; the loops report only at the points these functions name, so
// that their per-byte cost stays one comparison.

// Encoder, after input byte i (zero-based) of n: i * 100 / n in floating point,
// truncated. The first byte shows 0; the last shows 99 for any n of 100 or more.
int EncoderPercent(std::int64_t i, std::int64_t n);

// Decoder, with `remaining` of `total` cipher text bytes still unread:
// (1 - remaining / total) * 100 in floating point, truncated. 100 at the end.
int DecoderPercent(std::int64_t remaining, std::int64_t total);

// The encoder's report points: byte 0, the first byte of every new percentage and
// at least every ProgressStride bytes. The caller adds the last byte, which a
// stream shows only at its end.
class EncoderReportPoints {
public:
    // `announced`: the byte count the percentages are computed over; 0 or less
    // when unknown.
    explicit EncoderReportPoints(std::int64_t announced);
    static constexpr std::int64_t First() { return 0; }
    // The next report point after a report at byte i.
    std::int64_t After(std::int64_t i);

private:
    std::int64_t count_;
    std::int64_t nextChange_ = 0; // first byte whose percentage exceeds the last reported one
};

// The decoder's report points, as read points (offsets into the cipher text): after
// the first number and after the first number that reaches a new percentage. The
// decoder itself adds a report after every ProgressStride decoded bytes.
class DecoderReportPoints {
public:
    explicit DecoderReportPoints(std::int64_t total);
    // The read point at which the percentage next changes, after a report at
    // `readPoint`; INT64_MAX when it no longer can (or `total` is 0 or less).
    std::int64_t After(std::int64_t readPoint);

private:
    std::int64_t total_;
    std::int64_t nextChange_ = 0;
};
