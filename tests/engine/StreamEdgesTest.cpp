// The streaming engine where its input ends or fails at the edges of its windows,
// and its reports there, against one thread's: reads that fail once, a first read
// that fails, inputs cut one byte short of or past a window, and inputs longer or
// shorter than announced.
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ReferenceCipher.h"
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

enum class Reading { InTurn, AtOffsets };

// A file of `bytes` whose reads go wrong in the ways a disk or another program
// makes them: `cutAt` is where the file was cut (a read from there raises, as a file
// read for its announced size does when it ends early); `failAt`, when set, is an
// offset where the first multi-byte read fails and every later read succeeds (a
// one-byte probe there among them); `failAll` makes every read fail.
class FlakySource : public InputSource, private PositionalInput {
public:
    FlakySource(std::span<const std::uint8_t> bytes, Reading reading)
        : bytes_(bytes), reading_(reading) {}
    std::size_t cutAt = SIZE_MAX;
    std::optional<std::size_t> failAt;
    bool failAll = false;

    const PositionalInput* Positional() const override {
        return reading_ == Reading::AtOffsets ? this : nullptr;
    }
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        const std::size_t count = ReadAt({buffer, std::min<std::size_t>(capacity, 1000)}, given_);
        given_ += count;
        return count;
    }

private:
    std::size_t ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const override {
        std::size_t count = into.size();
        if (failAll)
            throw std::runtime_error("read failed");
        if (failAt && offset == *failAt && count > 1 && !failed_.exchange(true))
            throw std::runtime_error("read failed once");
        if (offset >= cutAt)
            throw std::runtime_error("cut short");
        if (offset >= bytes_.size())
            return 0;
        count = std::min({count, bytes_.size() - offset, cutAt - offset});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, into.data());
        return count;
    }

    std::span<const std::uint8_t> bytes_;
    Reading reading_;
    std::size_t given_ = 0;
    mutable std::atomic<bool> failed_{false}; // workers read at once
};

struct Outcome {
    std::string output;
    std::optional<std::string> error;
    // The percentage, or for a stream the bytes processed, with the output handed
    // over by then.
    std::vector<std::pair<std::int64_t, std::size_t>> reports;
};

class Reports : public ProgressSink {
public:
    Reports(const StringOutput& output, Outcome& run) : output_(output), run_(run) {}
    void ShowPercent(int percent) override { ShowProcessed(percent); }
    void ShowProcessed(std::int64_t bytes) override {
        run_.reports.emplace_back(bytes, output_.text.size());
    }
    void PumpEvents() override {}

private:
    const StringOutput& output_;
    Outcome& run_;
};

Outcome RunEngine(bool decode, const KeyBuffer& key, FlakySource& source, std::int64_t announced,
                  const EngineOptions& options) {
    StringOutput output;
    Outcome run;
    Reports progress(output, run);
    try {
        if (decode)
            DecodeStream(key, source, announced, output, progress, options);
        else
            EncodeStream(key, source, announced, 0, output, progress, options);
    } catch (const std::exception& error) {
        run.error = error.what();
    }
    run.output = output.text;
    return run;
}

constexpr std::size_t Window = 4096;

std::string Name(bool decode, unsigned threads, Reading reading) {
    return std::string(decode ? "decoder" : "encoder") + ", " + std::to_string(threads) +
           " threads" + (reading == Reading::AtOffsets ? ", read at offsets" : "");
}

} // namespace

// A window's read fails, the one-byte probe at its offset then succeeds: the run
// still fails there, with the output of the windows before.
TEST(EngineStreamEdges, AReadThatFailsOnceStillEndsTheRun) {
    std::mt19937 rng(41);
    const auto key = RandomKey(KeySize, 256, rng);
    const auto plain = RandomBytes(3 * 65536, 256, rng);
    const std::string text = "0 " + ReferenceEncode(*key, plain, 0).output;
    for (const bool decode : {false, true})
        for (const unsigned threads : {2u, 3u, 8u}) {
            SCOPED_TRACE(Name(decode, threads, Reading::AtOffsets));
            const auto input = decode ? Bytes(text) : plain;
            FlakySource source(input, Reading::AtOffsets);
            source.failAt = 65536;
            const EngineOptions options{threads, decode ? Window : 65536, 4096};
            const Outcome run =
                RunEngine(decode, *key, source, static_cast<std::int64_t>(input.size()), options);
            EXPECT_EQ(run.error, "read failed once");
            if (!decode) {
                EXPECT_EQ(run.output,
                          ReferenceEncode(*key, std::span(plain).first(65536), 0).output);
            }
            EXPECT_LT(run.output.size(), decode ? plain.size() : text.size());
        }
}

// The first read fails: that failure is the one reported, not an empty input.
TEST(EngineStreamEdges, AFailingFirstReadIsReportedAsItself) {
    const auto key = ExampleKey();
    const auto input = Bytes("6 1 2 0 ");
    for (const bool decode : {false, true})
        for (const unsigned threads : {1u, 2u, 8u})
            for (const Reading reading : {Reading::InTurn, Reading::AtOffsets}) {
                SCOPED_TRACE(Name(decode, threads, reading));
                FlakySource source(input, reading);
                source.failAll = true;
                const Outcome run = RunEngine(decode, *key, source, 8, {threads, Window, 0});
                EXPECT_EQ(run.error, "read failed");
                EXPECT_EQ(run.output, "");
            }
}

// A file cut (reads from the cut raise) one byte short of a window's end, at it and
// one past it, and the same length cut nowhere: the cut is reported, with the
// output of what was read before it; an input that simply ends is whole.
TEST(EngineStreamEdges, InputsCutAtAWindowsEdge) {
    std::mt19937 rng(42);
    const auto key = RandomKey(KeySize, 256, rng);
    const auto plain = RandomBytes(4 * Window, 256, rng);
    const std::string text = "0 " + ReferenceEncode(*key, plain, 0).output;
    for (const bool decode : {false, true}) {
        const auto input = decode ? Bytes(text) : plain;
        for (const std::size_t cut : {2 * Window - 1, 2 * Window, 2 * Window + 1, 3 * Window - 1})
            for (const bool cutShort : {true, false})
                for (const unsigned threads : {1u, 2u, 3u})
                    for (const Reading reading : {Reading::InTurn, Reading::AtOffsets}) {
                        SCOPED_TRACE(Name(decode, threads, reading) + ", " +
                                     (cutShort ? "cut at " : "ends at ") + std::to_string(cut));
                        const auto bytes = std::span(input).first(cut);
                        FlakySource source(cutShort ? std::span(input) : bytes, reading);
                        if (cutShort)
                            source.cutAt = cut;
                        const Outcome run =
                            RunEngine(decode, *key, source, static_cast<std::int64_t>(input.size()),
                                      {threads, Window, 1000});
                        // Cut, the decoder has written the numbers whose space it read.
                        const std::size_t complete =
                            decode && cutShort ? text.rfind(' ', cut - 1) + 1 : cut;
                        const ReferenceResult expected =
                            decode ? ReferenceDecode(*key, bytes.first(complete))
                                   : ReferenceEncode(*key, bytes, 0);
                        EXPECT_EQ(run.error, cutShort ? std::optional<std::string>("cut short")
                                                      : std::nullopt);
                        EXPECT_EQ(run.output, expected.output);
                    }
    }
}

// What holds for any one run's reports: the last comes after all the output; and
// the encoder's (whose output counts its input bytes, a space each) come where the
// percentage changes, at least a stride apart otherwise, and after the last byte.
void ExpectReportsAtTheirPoints(bool decode, bool stream, const Outcome& run) {
    EXPECT_EQ(run.reports.back().second, run.output.size()) << "no report after the last byte";
    if (decode || stream)
        return;
    const auto bytesAt = [&](std::size_t outputSize) {
        return std::count(run.output.begin(),
                          run.output.begin() + static_cast<std::ptrdiff_t>(outputSize), ' ');
    };
    for (std::size_t k = 1; k + 1 < run.reports.size(); ++k) {
        const auto& [percent, outputSize] = run.reports[k];
        if (percent != run.reports[k - 1].first)
            continue;
        EXPECT_GE(bytesAt(outputSize) - bytesAt(run.reports[k - 1].second),
                  static_cast<std::ptrdiff_t>(ProgressStride))
            << "report " << k << " at " << percent << " % repeats the one before";
    }
}

// Inputs of k windows and one byte more or less, announced as they are, as a
// byte longer, as a byte shorter and as a stream of unknown size: every thread count and way of
// reading gives one thread's reports, the last one included.
TEST(EngineStreamEdges, ReportsAtTheEndsMatchOneThreads) {
    std::mt19937 rng(43);
    const auto key = RandomKey(KeySize, 256, rng);
    for (const bool decode : {false, true})
        for (const std::size_t windows : {std::size_t{1}, std::size_t{3}})
            for (const int extra : {-1, 0, 1}) {
                const auto plain = RandomBytes(windows * Window + extra, 256, rng);
                const std::string text = "0 " + ReferenceEncode(*key, plain, 0).output;
                // A decoder's windows count cipher text: the same shapes in it.
                const std::size_t window = decode ? text.size() / windows - extra : Window;
                const auto input = decode ? Bytes(text) : plain;
                const auto size = static_cast<std::int64_t>(input.size());
                for (const std::int64_t announced : {size, size + 1, size - 1, UnknownInputSize}) {
                    SCOPED_TRACE(std::string(decode ? "decoder" : "encoder") + ", " +
                                 std::to_string(input.size()) + " bytes announced as " +
                                 std::to_string(announced));
                    FlakySource one(input, Reading::InTurn);
                    const Outcome reference =
                        RunEngine(decode, *key, one, announced, {1, window, 0});
                    ASSERT_EQ(reference.error, std::nullopt);
                    ASSERT_FALSE(reference.reports.empty());
                    ExpectReportsAtTheirPoints(decode, announced < 0, reference);
                    for (const unsigned threads : {2u, 3u, 8u})
                        for (const Reading reading : {Reading::InTurn, Reading::AtOffsets}) {
                            SCOPED_TRACE(Name(decode, threads, reading));
                            FlakySource source(input, reading);
                            const Outcome run =
                                RunEngine(decode, *key, source, announced, {threads, window, 512});
                            EXPECT_EQ(run.error, std::nullopt);
                            EXPECT_EQ(run.reports, reference.reports);
                        }
                }
            }
}
