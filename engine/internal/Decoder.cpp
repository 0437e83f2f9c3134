#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "engine/internal/DecodeWindow.h"
#include "engine/internal/DecodeWriter.h"
#include "engine/internal/OutputPlacer.h"
#include "engine/internal/RunPlan.h"
#include "engine/internal/StreamPipeline.h"
#include "engine/internal/TextCutter.h"
#include "engine/internal/ThreadPool.h"
#include "engine/internal/WindowReader.h"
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
//   gather (KeyGather, on up to four workers) the key byte of every number, by
//          groups from the positions the pass found; with two workers the pass
//          does it;
//   write  (in order) the bytes, cut at the report points, then the failure;
//          into a regular file each window's bytes go to their offset, by a
//          worker or, where it would only wait, the calling thread
//          (OutputPlacer), and the writer only counts them.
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
        reader_.Start(input, plan_.ReadAtOffsets(input));
        Fill();
        if (cutter_.BytesRead() == 0) {
            RaiseReadFailure();
            throw EngineError(EngineErrorKind::CipherText, "not a cipher text: the file is empty");
        }
        if (key_.KeyLength < 0 || key_.KeyLength > KeySize)
            RaiseBadKeyLength(key_.KeyLength);
        const auto run = [this] {
            RunWindows(*this, jobs_, writer_);
            writer_.Finish(cutter_.BytesRead());
        };
        PlacedOutput* const placed = plan_.Inline() ? nullptr : writer_.Output().Placed();
        if (!placed) {
            run();
            return;
        }
        writer_.CountOnly();
        placer_.emplace(writer_.Output(), *placed, placed->BeginPlacing());
        placer_->RunPlacing(run);
    }

    // The stage of the shared loop (RunWindows).

    // Reads the next windows in turn and cuts them, or hands the reads of the next
    // chunks to workers and cuts those read so far, in order.
    void Fill() {
        if (reader_.AtOffsets()) {
            while (!cutter_.Finished() && jobs_.Size() < inFlight_)
                SubmitChunk();
            CutReadChunks();
            return;
        }
        while (!cutter_.Finished() && jobs_.Size() < inFlight_) {
            DecodeWindow& job = jobs_.PushBack();
            std::size_t fresh = 0;
            std::uint8_t* const to = cutter_.PrepareInTurn(job, fresh);
            const std::size_t got = reader_.Fill({to, fresh});
            const End end = reader_.InTurn();
            if (cutter_.Cut(job, got, end != End::More, end == End::Failed)) {
                StartParse(job);
                ++cut_;
            } else {
                jobs_.PopBack();
            }
        }
    }

    // The pass runs one window ahead of the writer (the front two windows), so
    // that the workers gather the next window's key bytes while this one is
    // written. Before it waits for a parse, the chunks read meanwhile are cut and
    // their parses started.
    std::optional<bool> Settle(DecodeWindow& job) {
        while (passed_ < std::min<std::size_t>(jobs_.Size(), PassAhead) && !passEnded_) {
            if (reader_.AtOffsets())
                CutReadChunks();
            PassWindow(jobs_[passed_]);
            ++passed_;
        }
        job.gather.Wait();
        return job.cut.last;
    }
    // Placing, the window's bytes are handed to the placer before the writer
    // reports and raises what the window holds: they are all before its failure.
    bool Write(DecodeWindow& job, bool) {
        if (placer_ && !job.cut.skip)
            placer_->Place(job.gather.keyBytes, job.gather.capacity, job.pass.good, PlaceHere());
        return writer_.Write(job, cutter_.BytesRead());
    }
    // The front window is gone: the cursors count from the new front.
    void Written() {
        cut_ -= std::min<std::size_t>(cut_, 1);
        passed_ -= std::min<std::size_t>(passed_, 1);
    }
    void RaiseReadFailure() const { reader_.RaiseIfFailed(); }

private:
    // The windows in flight follow the densest numbers parsed so far: as many as
    // the budget holds at that density, and as few as fit it at any density
    // until a window tells. A text that turns denser later (no encoder writes
    // such a text: its numbers take two bytes at least) takes fewer from then
    // on; the windows already in flight may hold more than the budget until
    // they are written.
    void NoteDensity(std::size_t numbers, std::size_t bytes) {
        if (bytes == 0)
            return;
        densest_ = std::max(densest_, static_cast<double>(numbers) / static_cast<double>(bytes));
        inFlight_ = plan_.DecodeWindowsAt(densest_);
    }

    // Whether the calling thread puts the front window's bytes in place itself:
    // where it would only wait for the next window's gather, and no worker is
    // idle to do it. Measured on 512 MiB: on 4 threads the workers are busy
    // parsing and the calling thread's own write is about 15 % faster; on 15
    // threads workers are idle, and handing every write to them is about 30 %
    // faster than writing whenever the next gather is not done.
    bool PlaceHere() {
        return !(jobs_.Size() > 1 && jobs_[1].gather.Done()) &&
               ThreadPool::Shared().Sleeping() == 0;
    }

    // The windows the pass keeps ahead of the writer's, its own included.
    static constexpr std::size_t PassAhead = 2;
    // A part of a gather is worth a task from this many groups on: a task costs
    // the calling thread a few microseconds, a group's gather a fraction of one.
    static constexpr std::size_t GroupsPerGatherPart = 64;

    // A worker reads the chunk of input at `planned_` behind room for the bytes
    // carried over from the chunk before, which are not known yet.
    void SubmitChunk() {
        DecodeWindow& job = jobs_.PushBack();
        job.Reserve(Headroom + plan_.windowBytes);
        job.chunk.read.Reset(planned_, plan_.windowBytes);
        planned_ += static_cast<std::int64_t>(plan_.windowBytes);
        job.chunk.done = ThreadPool::Shared().Submit(
            [this, &job] { reader_.ReadAt(job.chunk.read, job.buffer.get() + Headroom); });
    }

    // The chunks read, in order from the cut cursor, become windows: waiting for
    // those the pass needs next, taking the others only once read. A chunk that
    // comes short is the end, or a failure, as the reader's probe tells; the
    // chunks after it go unused.
    void CutReadChunks() {
        while (cut_ < jobs_.Size() && !cutter_.Finished()) {
            DecodeWindow& job = jobs_[cut_];
            if (cut_ >= PassAhead && !job.chunk.done.Done())
                break;
            job.chunk.done.Wait();
            const End end = reader_.Settle(job.chunk.read, false);
            const std::size_t got = job.chunk.read.got;
            cutter_.PlaceCarry(job, got);
            if (cutter_.Cut(job, got, end != End::More, end == End::Failed)) {
                StartParse(job);
            } else {
                job.cut.Reset();
                job.cut.skip = true;
            }
            ++cut_;
        }
        if (cutter_.Finished()) {
            while (jobs_.Size() > cut_) {
                jobs_.Back().WaitForTasks();
                jobs_.PopBack();
            }
        }
    }

    void StartParse(DecodeWindow& job) {
        if (!plan_.Inline())
            job.parse.done = ThreadPool::Shared().Submit(
                [&job, length = keyLength_, groups = !plan_.passGathers] {
                    job.RunParse(length, groups);
                });
    }

    // The position pass over the window's numbers, then the gather on a worker
    // where the pass does not gather itself.
    void PassWindow(DecodeWindow& job) {
        if (job.cut.skip)
            return;
        if (!plan_.Inline())
            job.parse.done.Wait();
        else
            job.RunParse(keyLength_, false);
        const ParsedTokens& tokens = job.parse.tokens;
        NoteDensity(tokens.count, job.cut.size);
        if (job.cut.header) {
            if (tokens.headerAlone) {
                passEnded_ = true;
                return;
            }
            e_ = tokens.headerValue;
        }
        job.gather.Reserve(job.capacity + 1);
        std::int64_t e = e_;
        const std::int32_t* const values = tokens.values.get();
        const std::size_t good = plan_.passGathers
                                     ? PassGathering(values, tokens.count, key_.bytes.data(),
                                                     keyLength_, job.gather.keyBytes.get(), e)
                                     : PassByGroups(values, tokens.count, job.parse.groupSummaries,
                                                    keyLength_, job.pass.groupStarts, e);
        job.pass.good = good;
        if (good < tokens.count) {
            job.pass.failE = e;
            passEnded_ = true;
        }
        e_ = e;
        if (tokens.zeroAt || job.cut.last)
            passEnded_ = true;
        if (!plan_.passGathers)
            SubmitGather(job);
    }

    // The gather in parts of whole groups, as many as the numbers fill.
    void SubmitGather(DecodeWindow& job) {
        const std::size_t groups = (job.pass.good + GroupSize - 1) / GroupSize;
        const std::size_t parts = std::clamp<std::size_t>(
            groups / GroupsPerGatherPart, 1, std::min<std::size_t>(GatherParts, plan_.workers));
        const std::size_t groupsPerPart = (groups + parts - 1) / parts;
        for (std::size_t k = 0; k < parts; ++k) {
            const std::size_t from = std::min(job.pass.good, k * groupsPerPart * GroupSize);
            const std::size_t to = std::min(job.pass.good, (k + 1) * groupsPerPart * GroupSize);
            job.gather.done[k] = ThreadPool::Shared().Submit([this, &job, from, to] {
                GatherKeyBytes(job.parse.tokens.values.get(), from, to, job.pass.groupStarts,
                               key_.bytes.data(), keyLength_, job.gather.keyBytes.get());
            });
        }
    }

    // Read by workers too (the parse and the gather), never written after the
    // constructor. Workers start before a bad length is reported: the length they
    // use is kept inside the key.
    const KeyBuffer& key_;
    const std::int64_t keyLength_;
    DecodeWriter writer_;
    const RunPlan plan_;
    // Where the sink takes bytes at offsets and there are workers.
    std::optional<OutputPlacer<std::uint8_t>> placer_;
    // Read by workers too (ReadAt), set before the first window.
    WindowReader reader_;
    TextCutter cutter_;
    // Reading at offsets: the next chunk's offset.
    std::int64_t planned_ = 0;
    // Cursors into the queue, counted from its front: the windows whose text is
    // cut (and parse started), and those the position pass has been through.
    std::size_t cut_ = 0;
    std::size_t passed_ = 0;
    double densest_ = 0;                           // numbers per byte of text
    std::size_t inFlight_ = plan_.windowsInFlight; // windows in flight at most
    std::int64_t e_ = 0;                           // the pass's running position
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
