#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "engine/internal/DecimalText.h"
#include "engine/internal/EncoderChain.h"
#include "engine/internal/ProgressPoints.h"
#include "engine/internal/RunPlan.h"
#include "engine/internal/StreamPipeline.h"
#include "engine/internal/TextPlacer.h"
#include "engine/internal/ThreadPool.h"
#include "engine/internal/WarmUpGauge.h"
#include "engine/internal/WindowReader.h"
#include "engine/internal/WindowWriter.h"
#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// The encoder over a stream, on all cores. The chain of scan positions is
// sequential: each scan starts where the previous one ended. But a chain started
// from a guessed position soon meets the true one, and from there on both give
// the same distances. So each worker runs its guessed chain over a warm-up
// stretch before its window, or with three workers or more joins it to the end
// the window before's worker expects (EncoderChain), then encodes the window;
// the writer, on the calling thread, takes the windows in order and checks each
// guessed start against the true end of the window before. Where they differ
// it re-runs the true chain until it meets the worker's at a checkpoint and
// replaces only that stretch of text, or the whole window when the chains never
// meet (a periodic key).
// Where the sink takes bytes at offsets, the fixed text goes straight to its
// place, from the calling thread or, when it is behind, from a worker
// (TextPlacer); otherwise the writer hands it over in order.

static_assert(EncodeSpareTexts >= 1 + OutputPlacer<char>::MostInFlight,
              "the plan's budget counts the fix-up's text and every placement's");

namespace {

// One window of input with the warm-up bytes before it, and its encoding.
//
// Who writes what: the calling thread sets up a window (first, warm, the input's
// size, and reading in turn its bytes and count) before it submits the worker's
// task; the worker writes the chain (and reading at offsets the bytes and the
// read's outcome) before `done`; the calling thread reads them after done.Wait,
// sets the count, and then alone changes the chain (the fix-up) and writes it
// out. The ticket orders the two. Reading in turn, the next window's warm-up bytes are copied from
// this one's input while its worker may read it too: both only read.
struct EncodeWindow {
    std::vector<std::uint8_t> input; // warm-up bytes, then the window's own
    std::size_t warm = 0;
    std::size_t count = 0;
    std::int64_t first = 0;   // stream index of the window's first byte
    std::uint64_t number = 0; // of the windows in input order, from 0
    ChainText chain;
    std::vector<std::int64_t> trail; // the guessed chain through the warm-up
    ThreadPool::Ticket done;
    WindowRead read;     // reading at offsets
    End end = End::More; // how the input goes on after it, once settled

    void WaitForTasks() noexcept { done.Settle(); }
    void Reuse() {
        done = {};
        trail.clear();
    }
    const std::uint8_t* Bytes() const { return input.data() + warm; }
};

class StreamEncoder {
public:
    StreamEncoder(const KeyBuffer& key, std::int64_t inputSize, std::int32_t startOffset,
                  OutputSink& output, ProgressSink& progress, const EngineOptions& options)
        : writer_(output, progress, inputSize), reports_(inputSize),
          plan_(PlanRun(options, Direction::Encode)), window_(plan_.windowBytes),
          warmUp_(plan_.warmUpBytes, plan_.windowBytes, plan_.PoolWorkers()),
          inFlight_(plan_.windowsInFlight), cipher_(key, startOffset, window_),
          ends_(inFlight_ + 1), trueP_(startOffset) {}

    ~StreamEncoder() { jobs_.WaitForAll(); }

    void Run(InputSource& input) {
        ReleaseOnFailure release(writer_.Output());
        reader_.Start(input, plan_.ReadAtOffsets(input));
        PlacedOutput* placed = plan_.Inline() ? nullptr : writer_.Output().Placed();
        if (!placed) {
            RunWindows(*this, jobs_, writer_);
            return;
        }
        placer_.emplace(writer_.Output(), *placed, placed->BeginPlacing());
        placer_->RunPlacing([this] { RunWindows(*this, jobs_, writer_); });
    }

    // The stage of the shared loop (RunWindows).

    // Reading in turn, the calling thread reads the windows, one after the other.
    // Reading at offsets, each worker reads its own window and the warm-up bytes
    // before it; the input ends at the first window that comes short, and the
    // windows planned past it are dropped.
    void Fill() {
        if (reader_.AtOffsets()) {
            while (!ended_ && jobs_.Size() < inFlight_) {
                SubmitReadingWindow(planned_);
                planned_ += static_cast<std::int64_t>(window_);
            }
            return;
        }
        while (reader_.InTurn() == End::More && jobs_.Size() < inFlight_)
            ReadWindow();
    }

    // Waits for the window's chain (or runs it, inline), and fixes it up where its
    // guessed start was not the true one. Whether it is the last is asked of the
    // reader at once rather than of the next window's worker, which may not have
    // begun.
    std::optional<bool> Settle(EncodeWindow& job) {
        if (reader_.AtOffsets()) {
            job.done.Wait();
            job.end = reader_.Settle(job.read, true);
            if (job.end != End::More)
                ended_ = true;
            job.count = job.read.got;
            if (job.count == 0)
                return std::nullopt;
        } else {
            job.end = jobs_.Size() == 1 ? reader_.InTurn() : End::More;
            if (!plan_.Inline())
                job.done.Wait();
            else if (job.first == 0)
                cipher_.RunFirst(job.Bytes(), job.count, job.chain);
            else
                cipher_.RunFrom(job.Bytes(), job.count, trueP_, job.chain);
        }
        const std::size_t fixed = cipher_.Fix(job.Bytes(), job.count, trueP_, job.chain);
        warmUp_.Observe(job.first, job.warm, job.trail, fixed, job.count);
        return job.end != End::More;
    }

    bool Write(EncodeWindow& job, bool last) {
        WriteWindow(job, last);
        trueP_ = job.chain.endP;
        warmUp_.Remember(job.first, job.chain);
        return job.end == End::More;
    }
    void Written() {}
    void RaiseReadFailure() const { reader_.RaiseIfFailed(); }

private:
    void SubmitReadingWindow(std::int64_t first) {
        EncodeWindow& job = jobs_.PushBack();
        job.first = first;
        job.number = windows_++;
        job.warm = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(warmUp_.Bytes()), first));
        job.input.resize(job.warm + window_);
        job.count = 0;
        job.read.Reset(first, window_);
        job.chain.Reserve(window_);
        job.done = ThreadPool::Shared().Submit([this, &job] {
            reader_.ReadAt(job.read, job.input.data() + job.warm);
            const std::size_t count = job.read.got;
            if (count == 0)
                return;
            // The warm-up bytes were the window before's, which reports their
            // failure; without them the chain simply starts from a guess.
            const std::size_t warm =
                job.warm > 0 ? reader_.ReadQuietly({job.input.data(), job.warm},
                                                   job.first - static_cast<std::int64_t>(job.warm))
                             : 0;
            RunWorker(job, warm == job.warm ? warm : 0, count);
        });
    }

    // A worker's chain over its window's `count` bytes after `warm` bytes of
    // warm-up, or joined at its front to the window before's.
    void RunWorker(EncodeWindow& job, std::size_t warm, std::size_t count) {
        ChainEnds* const ends = plan_.joinsFronts ? &ends_ : nullptr;
        if (job.first == 0)
            cipher_.RunFirst(job.Bytes(), count, job.chain, ends);
        else
            cipher_.RunGuessed(job.input.data(), warm, job.Bytes(), count, job.chain, job.trail,
                               ends, job.number);
    }

    void ReadWindow() {
        // The warm-up bytes are the end of the window before, which is still in the
        // queue (a worker may be reading it too) unless this is the first window.
        const EncodeWindow* before = jobs_.Empty() ? nullptr : &jobs_.Back();
        EncodeWindow& job = jobs_.PushBack();
        const std::size_t available = before ? before->warm + before->count : 0;
        job.warm = std::min(warmUp_.Bytes(), available);
        job.input.resize(job.warm + window_);
        if (job.warm > 0)
            std::memcpy(job.input.data(), before->input.data() + available - job.warm, job.warm);
        job.count = reader_.Fill({job.input.data() + job.warm, window_});
        if (job.count == 0) {
            jobs_.PopBack();
            return;
        }
        job.first = next_;
        next_ += static_cast<std::int64_t>(job.count);
        job.chain.Reserve(job.count);
        job.number = windows_++;
        if (!plan_.Inline())
            job.done =
                ThreadPool::Shared().Submit([this, &job] { RunWorker(job, job.warm, job.count); });
    }

    // Whether the worker of the window after the front one is done: then the
    // calling thread has no time to spare for the front one's output.
    bool NextSettled() { return jobs_.Size() > 1 && jobs_[1].done.Done(); }

    void WriteWindow(EncodeWindow& job, bool last) {
        ChainText& chain = job.chain;
        if (placer_)
            placer_->Place(chain, !NextSettled());
        const std::int64_t end = job.first + static_cast<std::int64_t>(chain.encoded);
        const std::int64_t lastByte = last && chain.stop == ChainStop::None
                                          ? end - 1
                                          : std::numeric_limits<std::int64_t>::max();
        std::size_t written = 0;
        for (;;) {
            const std::int64_t at = std::min(nextReport_, lastByte);
            if (at >= end)
                break;
            if (!placer_) {
                const std::size_t textEnd =
                    chain.TextEndAfter(static_cast<std::size_t>(at - job.first));
                writer_.Piece(chain.Begin() + written, textEnd - written);
                written = textEnd;
            }
            writer_.Report(at + 1, [&] {
                return at < writer_.InputSize() ? EncoderPercent(at, writer_.InputSize()) : 100;
            });
            if (at == lastByte)
                break;
            nextReport_ = reports_.After(at);
        }
        if (!placer_ && chain.Length() > written)
            writer_.Piece(chain.Begin() + written, chain.Length() - written);
        if (chain.stop != ChainStop::None)
            cipher_.RaiseStop(chain, job.Bytes()[chain.encoded], end);
    }

    WindowWriter writer_;
    EncoderReportPoints reports_;
    std::int64_t nextReport_ = EncoderReportPoints::First();
    const RunPlan plan_;
    const std::size_t window_;
    WarmUpGauge warmUp_;
    const std::size_t inFlight_;
    EncoderChain cipher_;
    ChainEnds ends_;            // written and read by the workers (RunPlan::joinsFronts)
    std::uint64_t windows_ = 0; // windows set up so far
    // Read by workers too (ReadAt), set before the first window.
    WindowReader reader_;
    // Reading at offsets: the next window's offset, and whether the input ends.
    std::int64_t planned_ = 0;
    bool ended_ = false;
    // Reading in turn: the stream index of the next window.
    std::int64_t next_ = 0;
    std::int64_t trueP_; // the true chain's position after the windows written
    WindowQueue<EncodeWindow> jobs_;
    // Where the sink takes bytes at offsets (and the run has workers).
    std::optional<TextPlacer> placer_;
};

} // namespace

void WriteCipherHeader(OutputSink& output, std::int32_t startOffset) {
    char text[MaxDecimalChars + 1];
    char* end = AppendDecimal(text, std::int64_t{startOffset});
    *end++ = ' ';
    output.Write(text, static_cast<std::size_t>(end - text));
}

void EncodeStream(const KeyBuffer& key, InputSource& input, std::int64_t inputSize,
                  std::int32_t startOffset, OutputSink& output, ProgressSink& progress,
                  const EngineOptions& options) {
    StreamEncoder encoder(key, inputSize, startOffset, output, progress, options);
    encoder.Run(input);
}

void EncodeBytes(const KeyBuffer& key, std::span<const std::uint8_t> input,
                 std::int32_t startOffset, OutputSink& output, ProgressSink& progress) {
    if (input.empty())
        return;
    SpanSource source(input);
    EncodeStream(key, source, static_cast<std::int64_t>(input.size()), startOffset, output,
                 progress);
}
