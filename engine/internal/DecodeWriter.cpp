#include "engine/internal/DecodeWriter.h"
#include "engine/EngineError.h"
#include <algorithm>
#include <limits>
#include <string>

namespace {

[[noreturn]] void RaiseByteZero(std::int64_t offset) {
    throw EngineError(EngineErrorKind::CipherText,
                      "cipher text offset " + std::to_string(offset) + ": byte 0 inside a number");
}

[[noreturn]] void RaiseOutsideKey(std::int64_t tokenOffset, std::int32_t distance,
                                  std::int64_t position, std::int32_t length) {
    throw EngineError(EngineErrorKind::CipherText,
                      "cipher text offset " + std::to_string(tokenOffset) + ": the number " +
                          std::to_string(distance) + " leads to key position " +
                          std::to_string(position) + ", outside the key of " +
                          std::to_string(length) + " bytes");
}

// Every cipher text holds at least its header's space: a text without one (a
// line of words, a file of digits) is something else, which decoded would give
// nothing at all and look like success.
[[noreturn]] void RaiseNoSpace() {
    throw EngineError(EngineErrorKind::CipherText, "not a cipher text: it holds no space");
}

} // namespace

bool DecodeWriter::Write(const DecodeWindow& job, std::int64_t bytesRead) {
    if (job.cut.skip)
        return true;
    const ParsedTokens& tokens = job.parse.tokens;
    if (job.cut.header && tokens.headerAlone)
        RaiseNoSpace();
    const std::uint8_t* const out = job.gather.keyBytes.get();
    std::size_t written = 0;
    for (std::size_t j = 0; j < tokens.count;) {
        const std::size_t from = j;
        // The stretch up to the next report: a stride's worth of bytes, or the
        // first number whose read point reaches the next percentage.
        std::size_t to = std::min(tokens.count, j + (ProgressStride - sinceReport_));
        bool report = to - j == ProgressStride - sinceReport_;
        // Whether the report needs its read point: a stride's report short of
        // the next percentage shows the percentage shown last, and only a
        // stream's shows the count. Finding a read point scans the text, which
        // the calling thread would fetch from the worker that parsed it, at
        // every stride.
        bool exact = writer_.InputSize() < 0;
        if (reportAt_ != std::numeric_limits<std::int64_t>::max()) {
            const std::int64_t threshold =
                reportAt_ - job.cut.origin + static_cast<std::int64_t>(job.cut.carry);
            const std::size_t reaching =
                threshold <= 0 ? j
                               : tokens.FirstReaching(j, to, static_cast<std::uint64_t>(threshold));
            if (reaching < to) {
                to = reaching + 1;
                report = exact = true;
            }
        }
        // A stream of unknown size, or one that ended elsewhere than announced,
        // gets a report after its last number; the percentages alone would not
        // show the end.
        if (to == tokens.count && job.cut.last &&
            (writer_.InputSize() < 0 || bytesRead != writer_.InputSize()))
            report = exact = true;
        if (job.pass.good < to) {
            const std::int32_t f = tokens.values[job.pass.good];
            const std::int64_t sum = job.pass.failE + f;
            Hand(out, written, job.pass.good - written);
            RaiseOutsideKey(job.StreamOffset(tokens.TokenStart(job.pass.good)), f,
                            sum > key_.KeyLength ? f : sum, key_.KeyLength);
        }
        j = to;
        sinceReport_ += to - from;
        if (report) {
            Hand(out, written, to - written);
            written = to;
            if (exact) {
                lastReadPoint_ = job.StreamOffset(tokens.After(to - 1));
                Report(lastReadPoint_);
                reportAt_ = reports_.After(lastReadPoint_);
            } else {
                writer_.Report(0, [&] { return shownPercent_; });
            }
            sinceReport_ = 0;
        }
    }
    if (tokens.count > 0)
        lastReadPoint_ = job.StreamOffset(tokens.After(tokens.count - 1));
    if (tokens.count > written)
        Hand(out, written, tokens.count - written);
    if (tokens.zeroAt)
        RaiseByteZero(job.StreamOffset(*tokens.zeroAt));
    return !job.cut.last;
}

void DecodeWriter::Finish(std::int64_t bytesRead) {
    if (sinceReport_ > 0 && (writer_.InputSize() < 0 || bytesRead != writer_.InputSize()))
        Report(lastReadPoint_);
}

void DecodeWriter::Report(std::int64_t readPoint) {
    writer_.Report(readPoint, [&] {
        const std::int64_t size = writer_.InputSize();
        shownPercent_ = readPoint >= size ? 100 : DecoderPercent(size - readPoint, size);
        return shownPercent_;
    });
}
