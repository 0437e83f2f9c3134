#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "engine/internal/DecodeWindow.h"
#include "engine/internal/DecodeWriter.h"
#include "engine/internal/RunPlan.h"
#include "engine/internal/StreamPipeline.h"
#include "engine/internal/TextCutter.h"
#include "engine/internal/ThreadPool.h"
#include <algorithm>
#include <exception>
#include <optional>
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

[[noreturn]] void RaiseBadKeyLength(std::int32_t length) {
    throw EngineError(EngineErrorKind::KeyLength, "key length " + std::to_string(length) +
                                                      " is outside 0 ... " +
                                                      std::to_string(KeySize));
}

class StreamDecoder {
public:
    StreamDecoder(const KeyBuffer& key, std::int64_t inputSize, OutputSink& output,
                  ProgressSink& progress, const EngineOptions& options)
        : key_(key), keyLength_(std::clamp<std::int64_t>(key.KeyLength, 0, KeySize)),
          writer_(key, output, progress, inputSize), plan_(PlanRun(options, Direction::Decode)),
          cutter_(plan_.windowBytes) {}

    ~StreamDecoder() { jobs_.WaitForAll(); }

    void Run(InputSource& input) {
        ReleaseOnFailure release(writer_.Output());
        source_.Start(input, plan_.ReadAtOffsets(input));
        Fill();
        if (cutter_.BytesRead() == 0) {
            RaiseReadFailure();
            throw EngineError(EngineErrorKind::CipherText, "not a cipher text: the file is empty");
        }
        if (key_.KeyLength < 0 || key_.KeyLength > KeySize)
            RaiseBadKeyLength(key_.KeyLength);
        RunWindows(*this, jobs_, writer_);
        writer_.Finish(cutter_.BytesRead());
    }

    // The stage of the shared loop (RunWindows).

    // Reads the next windows in turn and cuts them, or hands the reads of the next
    // chunks to workers and cuts those read so far, in order.
    void Fill() {
        if (source_.AtOffsets()) {
            while (!cutter_.Finished() && jobs_.Size() < plan_.windowsInFlight)
                SubmitChunk();
            CutChunks();
            return;
        }
        while (!cutter_.Finished() && jobs_.Size() < plan_.windowsInFlight) {
            DecodeWindow& job = jobs_.PushBack();
            std::size_t fresh = 0;
            std::uint8_t* const to = cutter_.PrepareInTurn(job, fresh);
            const std::size_t got = source_.Fill(to, fresh);
            if (cutter_.Cut(job, got, source_.Done(), source_.Failed()))
                StartParse(job);
            else
                jobs_.PopBack();
        }
    }

    // The pass runs one window ahead of the writer, so that the workers gather the
    // next window's key bytes while this one is written.
    std::optional<bool> Settle(DecodeWindow& job) {
        for (std::size_t k = 0; k < std::min<std::size_t>(jobs_.Size(), 2) && !passEnded_; ++k)
            if (!jobs_[k].passed)
                PassWindow(jobs_[k]);
        if (job.gathered.Valid())
            job.gathered.Wait();
        return job.last;
    }
    bool Write(const DecodeWindow& job, bool) { return writer_.Write(job, cutter_.BytesRead()); }
    void Written() {
        if (prepared_ > 0)
            --prepared_;
    }
    void RaiseReadFailure() const { source_.RaiseIfFailed(); }

private:
    // A worker reads the chunk of input at `planned_` behind room for the bytes
    // carried over from the chunk before, which are not known yet.
    void SubmitChunk() {
        DecodeWindow& job = jobs_.PushBack();
        job.Reserve(Headroom + plan_.windowBytes);
        job.chunkOffset = planned_;
        planned_ += static_cast<std::int64_t>(plan_.windowBytes);
        job.chunkRead = 0;
        job.readError = nullptr;
        job.chunk = ThreadPool::Shared().Submit([this, &job, count = plan_.windowBytes] {
            const ChunkRead read =
                source_.ReadAt(job.chunkOffset, job.buffer.get() + Headroom, count);
            job.chunkRead = read.count;
            job.readError = read.failure;
        });
    }

    // The chunks read, in order, become windows. A chunk that comes short is the
    // end, or a failure, as the probe on this thread tells; the chunks after it go
    // unused.
    void CutChunks() {
        while (prepared_ < jobs_.Size() && !cutter_.Finished()) {
            DecodeWindow& job = jobs_[prepared_];
            // Waits for the first two only: the pass needs them, the rest can wait.
            if (prepared_ >= 2 && !job.chunk.Done())
                break;
            job.chunk.Wait();
            const std::size_t got = job.readError ? 0 : job.chunkRead;
            if (job.readError)
                source_.EndWith(job.readError);
            else if (got < plan_.windowBytes)
                source_.EndWith(
                    source_.ProbeAt(job.chunkOffset + static_cast<std::int64_t>(got)).failure);
            cutter_.PlaceCarry(job, got);
            if (cutter_.Cut(job, got, got < plan_.windowBytes, source_.Failed())) {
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
        if (source_.AtOffsets())
            CutChunks();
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

    // Read by workers too (the parse and the gather), never written after the
    // constructor. Workers start before a bad length is reported: the length they
    // use is kept inside the key.
    const KeyBuffer& key_;
    const std::int64_t keyLength_;
    DecodeWriter writer_;
    const RunPlan plan_;
    // Read by workers too (ReadAt), set before the first window.
    ChunkSource source_;
    TextCutter cutter_;
    // Reading at offsets: the next chunk's offset, and the windows at the queue's
    // front that have their text.
    std::int64_t planned_ = 0;
    std::size_t prepared_ = 0;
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
