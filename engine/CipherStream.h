#pragma once
#include "engine/EngineOptions.h"
#include "engine/InputSource.h"
#include "engine/KeyFile.h"
#include "engine/Sinks.h"
#include <cstdint>

// The engine over a stream of input, in windows, on the shared thread pool. The
// output is byte for byte that of the whole-input engine (EncodeBytes and
// DecodeCipherText are these functions over a SpanSource). Memory does not grow
// with the input: a bounded number of windows is in flight at a time.
//
// Every OutputSink and ProgressSink call happens on the calling thread, at the
// report points of Sinks.h, with the output handed over before each report; so
// does every InputSource::Read. A source that offers Positional() is read from
// the engine's workers instead (PositionalInput::ReadAt, at several offsets at
// once), and its Read is then not called. Likewise a sink that offers Placed()
// may be given its bytes at offsets from the workers (PlacedOutput::WriteAt),
// and then has its end set on the calling thread (SetEnd).
//
// `inputSize` is the number of input bytes the percentages are computed over
// (a regular file's size), or UnknownInputSize for a stream: then the engine
// calls ShowProcessed instead of ShowPercent, after the first byte (number),
// at least every ProgressStride bytes and after the last one. The source may
// deliver fewer or more bytes than announced: the output is always that of the
// bytes it delivered; percentages past the announced size stay at 100, and the
// last byte always gets a report.
//
// Failures: an EngineError for an unencodable byte or a bad number (as
// EncodeBytes and DecodeCipherText raise them), or whatever Read, ReadAt or Write
// raise.
// Before raising, the output of every byte (number) before the failing one has
// been handed to the sink, and nothing after it.
inline constexpr std::int64_t UnknownInputSize = -1;

// One distance per input byte, without the header (WriteCipherHeader writes it).
void EncodeStream(const KeyBuffer& key, InputSource& input, std::int64_t inputSize,
                  std::int32_t startOffset, OutputSink& output, ProgressSink& progress,
                  const EngineOptions& options = {});

// The bytes of a whole cipher text, header included.
void DecodeStream(const KeyBuffer& key, InputSource& input, std::int64_t inputSize,
                  OutputSink& output, ProgressSink& progress, const EngineOptions& options = {});
