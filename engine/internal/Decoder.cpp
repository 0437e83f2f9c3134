#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "engine/internal/DecodeWindow.h"
#include "engine/internal/ProgressPoints.h"
#include "engine/internal/RunPlan.h"
#include "engine/internal/StreamPipeline.h"
#include "engine/internal/TextCutter.h"
#include "engine/internal/ThreadPool.h"
#include <algorithm>
#include <exception>
#include <limits>
#include <string>

// The decoder over a stream. Its stages, each in a file of its own:
//   read   the input, in turn on this thread or at offsets on workers (a chunk
//          per window, behind a headroom);
//   cut    (TextCutter, in order) each window ends after its last space, the
//          unfinished token is carried to the front of the next;
//   parse  (CipherTextParser, on a worker) tokens into numbers, and with many
//          workers a summary per group of 64 numbers;
//   pass   (PositionPass, in order) the running key position through the
//          numbers, and the first number outside the key;
//   gather (KeyGather, on a worker) the key byte of every number, by groups from
//          the positions the pass found; with few workers the pass does it;
//   write  (in order) the bytes, cut at the report points, then the failure.
// The calling thread runs the pass one window ahead of the writer, so that the
// workers gather the next window's bytes while this one is written. The failure
// rule holds because only the writer raises, in input order, after it has handed
// over the bytes of every number before the failing one.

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

[[noreturn]] void RaiseBadKeyLength(std::int32_t length) {
    throw EngineError(EngineErrorKind::KeyLength, "key length " + std::to_string(length) +
                                                      " is outside 0 ... " +
                                                      std::to_string(KeySize));
}

// Every cipher text holds at least its header's space: a text without one (a
// line of words, a file of digits) is something else, which decoded would give
// nothing at all and look like success.
[[noreturn]] void RaiseNoSpace() {
    throw EngineError(EngineErrorKind::CipherText, "not a cipher text: it holds no space");
}

class StreamDecoder {
public:
    StreamDecoder(const KeyBuffer& key, std::int64_t inputSize, OutputSink& output,
                  ProgressSink& progress, const EngineOptions& options)
        : key_(key), keyLength_(std::clamp<std::int64_t>(key.KeyLength, 0, KeySize)),
          inputSize_(inputSize), output_(output), progress_(progress), reports_(inputSize),
          plan_(PlanRun(options, Direction::Decode)), cutter_(plan_.windowBytes) {}

    ~StreamDecoder() { jobs_.WaitForAll(); }

    void Run(InputSource& input) {
        ReleaseOnFailure release(output_);
        if (!plan_.Inline())
            positional_ = input.Positional();
        Fill(input);
        if (cutter_.BytesRead() == 0) {
            RaiseIfReadFailed();
            throw EngineError(EngineErrorKind::CipherText, "not a cipher text: the file is empty");
        }
        if (key_.KeyLength < 0 || key_.KeyLength > KeySize)
            RaiseBadKeyLength(key_.KeyLength);
        for (; !jobs_.Empty(); Fill(input)) {
            for (std::size_t k = 0; k < std::min<std::size_t>(jobs_.Size(), 2) && !passEnded_; ++k)
                if (!jobs_[k].passed)
                    PassWindow(jobs_[k]);
            DecodeWindow& job = jobs_.Front();
            if (job.gathered.Valid())
                job.gathered.Wait();

            const bool more = WriteWindow(job);
            output_.Release();
            jobs_.PopFront();
            if (prepared_ > 0)
                --prepared_;
            if (!more)
                return;
        }
        RaiseIfReadFailed();
    }

private:
    void RaiseIfReadFailed() const {
        if (readFailure_)
            std::rethrow_exception(readFailure_);
        reader_.RaiseIfFailed();
    }

    void Fill(InputSource& input) {
        if (positional_) {
            while (!cutter_.Finished() && jobs_.Size() < plan_.windowsInFlight)
                SubmitChunk(*positional_);
            CutChunks(*positional_);
            return;
        }
        while (!cutter_.Finished() && jobs_.Size() < plan_.windowsInFlight) {
            DecodeWindow& job = jobs_.PushBack();
            std::size_t fresh = 0;
            std::uint8_t* const to = cutter_.PrepareInTurn(job, fresh);
            const std::size_t got = reader_.Fill(input, to, fresh);
            if (cutter_.Cut(job, got, reader_.Done(), reader_.Failed()))
                StartParse(job);
            else
                jobs_.PopBack();
        }
    }

    // A worker reads the chunk of input at `planned_` behind room for the bytes
    // carried over from the chunk before, which are not known yet.
    void SubmitChunk(const PositionalInput& input) {
        DecodeWindow& job = jobs_.PushBack();
        job.Reserve(Headroom + plan_.windowBytes);
        job.chunkOffset = planned_;
        planned_ += static_cast<std::int64_t>(plan_.windowBytes);
        job.chunkRead = 0;
        job.readError = nullptr;
        job.chunk = ThreadPool::Shared().Submit([&input, &job, count = plan_.windowBytes] {
            const ChunkRead read =
                ReadChunkAt(input, job.chunkOffset, job.buffer.get() + Headroom, count);
            job.chunkRead = read.count;
            job.readError = read.failure;
        });
    }

    // The chunks read, in order, become windows. A chunk that comes short is the
    // end, or a failure, as the probe on this thread tells; the chunks after it go
    // unused.
    void CutChunks(const PositionalInput& input) {
        while (prepared_ < jobs_.Size() && !cutter_.Finished()) {
            DecodeWindow& job = jobs_[prepared_];
            // Waits for the first two only: the pass needs them, the rest can wait.
            if (prepared_ >= 2 && !job.chunk.Done())
                break;
            job.chunk.Wait();
            const std::size_t got = job.readError ? 0 : job.chunkRead;
            if (job.readError)
                readFailure_ = job.readError;
            else if (got < plan_.windowBytes)
                readFailure_ =
                    ProbeAt(input, job.chunkOffset + static_cast<std::int64_t>(got)).failure;
            cutter_.PlaceCarry(job, got);
            if (cutter_.Cut(job, got, got < plan_.windowBytes, readFailure_ != nullptr)) {
                StartParse(job);
            } else {
                job.skip = true;
                job.size = 0;
                job.header = false;
            }
            ++prepared_;
        }
        if (cutter_.Finished()) {
            while (jobs_.Size() > prepared_) {
                jobs_.Back().WaitForTasks();
                jobs_.PopBack();
            }
        }
    }

    void StartParse(DecodeWindow& job) {
        if (!plan_.Inline())
            job.parsed = ThreadPool::Shared().Submit(
                [&job, length = keyLength_, groups = !plan_.passGathers] {
                    job.Parse(length, groups);
                });
    }

    // The position pass over the window's numbers, then the gather on a worker
    // where the pass does not gather itself.
    void PassWindow(DecodeWindow& job) {
        if (job.skip) {
            job.passed = true;
            return;
        }
        // Chunks read meanwhile get their parse started before this thread waits.
        if (positional_)
            CutChunks(*positional_);
        if (!plan_.Inline())
            job.parsed.Wait();
        else
            job.Parse(keyLength_, false);
        job.passed = true;
        const ParsedTokens& tokens = job.tokens;
        if (job.header) {
            if (tokens.headerAlone) {
                passEnded_ = true;
                return;
            }
            e_ = tokens.headerValue;
        }
        std::int64_t e = e_;
        const std::int32_t* const values = tokens.values.get();
        const std::size_t good = plan_.passGathers
                                     ? PassGathering(values, tokens.count, key_.bytes.data(),
                                                     keyLength_, job.keyBytes.get(), e)
                                     : PassByGroups(values, tokens.count, job.groupSummaries,
                                                    keyLength_, job.groupStarts, e);
        job.good = good;
        if (good < tokens.count) {
            job.failE = e;
            passEnded_ = true;
        }
        e_ = e;
        if (tokens.zeroAt || job.last)
            passEnded_ = true;
        if (!plan_.passGathers)
            job.gathered = ThreadPool::Shared().Submit([this, &job] {
                GatherKeyBytes(job.tokens.values.get(), job.good, job.groupStarts,
                               key_.bytes.data(), keyLength_, job.keyBytes.get());
            });
    }

    // Writes the window's bytes with their reports; false when decoding ends in it.
    bool WriteWindow(const DecodeWindow& job) {
        if (job.skip)
            return true;
        const ParsedTokens& tokens = job.tokens;
        if (job.header && tokens.headerAlone)
            RaiseNoSpace();
        const std::uint32_t* const afters = tokens.afters.get();
        const std::uint8_t* const out = job.keyBytes.get();
        std::size_t written = 0;
        for (std::size_t j = 0; j < tokens.count;) {
            const std::size_t from = j;
            // The stretch up to the next report: a stride's worth of bytes, or the
            // first number whose read point reaches the next percentage.
            std::size_t to = std::min(tokens.count, j + (ProgressStride - sinceReport_));
            bool report = to - j == ProgressStride - sinceReport_;
            if (reportAt_ != std::numeric_limits<std::int64_t>::max()) {
                const std::int64_t threshold =
                    reportAt_ - job.origin + static_cast<std::int64_t>(job.carry);
                // Mostly the stretch ends before the next percentage: one look at
                // its last number tells, without a search through numbers a
                // worker wrote.
                const std::uint32_t* reaching =
                    threshold <= 0 ? afters + j
                    : afters[to - 1] < static_cast<std::uint64_t>(threshold)
                        ? afters + to
                        : std::lower_bound(afters + j, afters + to,
                                           static_cast<std::uint64_t>(threshold),
                                           [](std::uint32_t a, std::uint64_t t) { return a < t; });
                if (reaching < afters + to) {
                    to = static_cast<std::size_t>(reaching - afters) + 1;
                    report = true;
                }
            }
            if (to == tokens.count && ForceLastReport(job))
                report = true;
            if (job.good < to) {
                const std::int32_t f = tokens.values[job.good];
                const std::int64_t sum = job.failE + f;
                output_.WriteStable(out + written, job.good - written);
                RaiseOutsideKey(job.StreamOffset(tokens.TokenStart(job.good)), f,
                                sum > key_.KeyLength ? f : sum, key_.KeyLength);
            }
            j = to;
            sinceReport_ += to - from;
            if (report) {
                output_.WriteStable(out + written, to - written);
                written = to;
                const std::int64_t readPoint = job.StreamOffset(afters[to - 1]);
                Report(readPoint);
                sinceReport_ = 0;
                reportAt_ = reports_.After(readPoint);
            }
        }
        if (tokens.count > written)
            output_.WriteStable(out + written, tokens.count - written);
        if (tokens.zeroAt)
            RaiseByteZero(job.StreamOffset(*tokens.zeroAt));
        return !job.last;
    }

    // A stream of unknown size, or one that ended elsewhere than announced, gets a
    // report after its last number; the percentages alone would not show the end.
    bool ForceLastReport(const DecodeWindow& job) const {
        return job.last && (inputSize_ < 0 || cutter_.BytesRead() != inputSize_);
    }

    void Report(std::int64_t readPoint) {
        if (inputSize_ < 0)
            progress_.ShowProcessed(readPoint);
        else if (readPoint >= inputSize_)
            progress_.ShowPercent(100);
        else
            progress_.ShowPercent(DecoderPercent(inputSize_ - readPoint, inputSize_));
        progress_.PumpEvents();
    }

    const KeyBuffer& key_;
    // Workers start before a bad length is reported: they never read past the key.
    const std::int64_t keyLength_;
    const std::int64_t inputSize_;
    OutputSink& output_;
    ProgressSink& progress_;
    DecoderReportPoints reports_;
    std::int64_t reportAt_ = 0; // the first number always reports
    std::size_t sinceReport_ = 0;
    const RunPlan plan_;
    StreamReader reader_;
    TextCutter cutter_;
    // Reading at offsets: the source, the next chunk's offset, the windows at the
    // queue's front that have their text, and a failure met on the way.
    const PositionalInput* positional_ = nullptr;
    std::int64_t planned_ = 0;
    std::size_t prepared_ = 0;
    std::exception_ptr readFailure_;
    std::int64_t e_ = 0;     // the pass's running position
    bool passEnded_ = false; // the pass has met the window where decoding ends
    WindowQueue<DecodeWindow> jobs_;
};

} // namespace

void DecodeStream(const KeyBuffer& key, InputSource& input, std::int64_t inputSize,
                  OutputSink& output, ProgressSink& progress, const EngineOptions& options) {
    StreamDecoder decoder(key, inputSize, output, progress, options);
    decoder.Run(input);
}

void DecodeCipherText(const KeyBuffer& key, std::span<const std::uint8_t> cipherText,
                      OutputSink& output, ProgressSink& progress) {
    SpanSource source(cipherText);
    DecodeStream(key, source, static_cast<std::int64_t>(cipherText.size()), output, progress);
}
