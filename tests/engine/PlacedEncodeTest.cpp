// The encoder writing into a sink that takes bytes at offsets: its workers put
// each window's text in place, and the result must be byte for byte the text
// the ordered writer gives, on any thread count and window shape. A failure,
// wherever it comes from, leaves exactly the text before it, and the sink's
// end is set once however the run ends.
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ReferenceCipher.h"
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The input in memory, read at offsets by the workers or in turn by the calling
// thread, and failing from `failAfter` on when asked to.
class MemorySource : public InputSource, private PositionalInput {
public:
    MemorySource(std::span<const std::uint8_t> bytes, bool atOffsets, std::size_t failAfter)
        : bytes_(bytes), atOffsets_(atOffsets), failAfter_(failAfter) {}
    const PositionalInput* Positional() const override { return atOffsets_ ? this : nullptr; }
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        const std::size_t count = ReadAt({buffer, std::min<std::size_t>(capacity, 777)}, given_);
        given_ += count;
        return count;
    }

private:
    std::size_t ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const override {
        if (offset >= failAfter_)
            throw std::runtime_error("read failed");
        if (offset >= bytes_.size())
            return 0;
        const std::size_t count =
            std::min({into.size(), bytes_.size() - offset, failAfter_ - offset});
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, into.data());
        return count;
    }

    std::span<const std::uint8_t> bytes_;
    bool atOffsets_;
    std::size_t failAfter_;
    std::size_t given_ = 0;
};

// Cancels (raises from PumpEvents) at its `cancelAt`-th report.
class CancellingProgress : public ProgressSink {
public:
    explicit CancellingProgress(std::optional<int> cancelAt) : cancelAt_(cancelAt) {}
    void ShowPercent(int) override {}
    void PumpEvents() override {
        if (cancelAt_ && ++pumps_ == *cancelAt_)
            throw std::runtime_error("cancelled");
    }

private:
    std::optional<int> cancelAt_;
    int pumps_ = 0;
};

struct Faults {
    std::size_t failAfter = SIZE_MAX;         // the input's read fails from here
    std::optional<std::size_t> sinkFailsFrom; // the sink's placed bytes from here
    bool sinkFailsInOrderToo = false;         // and its writes in order (a full disk)
    std::optional<int> cancelAt;              // the report that cancels
};

struct Outcome {
    std::string text; // the header, then the encoder's output
    std::optional<std::string> error;
    int placed = 0;
    int ends = 0;
};

const std::string Header = "12345 ";

Outcome EncodePlaced(const KeyBuffer& key, std::span<const std::uint8_t> input,
                     const EngineOptions& options, bool atOffsets, const Faults& run = {}) {
    PlacedStringOutput output;
    output.failFrom = run.sinkFailsFrom;
    output.failInOrderToo = run.sinkFailsInOrderToo;
    CancellingProgress progress(run.cancelAt);
    MemorySource source(input, atOffsets, run.failAfter);
    Outcome outcome;
    output.Write(Header.data(), Header.size());
    try {
        EncodeStream(key, source, static_cast<std::int64_t>(input.size()), 0, output, progress,
                     options);
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    outcome.text = output.text;
    outcome.placed = output.placed;
    outcome.ends = output.ends;
    return outcome;
}

std::vector<EngineOptions> Shapes() {
    std::vector<EngineOptions> shapes;
    for (const unsigned threads : {1u, 2u, 3u, 8u, 0u})
        for (const auto& [window, warmUp] :
             {std::pair<std::size_t, std::size_t>{1 << 20, 512 << 10},
              {4096, 1024},
              {1000, 3000},
              {7, 3}})
            shapes.push_back({threads, window, warmUp});
    return shapes;
}

std::string Describe(const EngineOptions& options, bool atOffsets) {
    return "threads " + std::to_string(options.threads) + ", window " +
           std::to_string(options.windowBytes) + ", warm-up " +
           std::to_string(options.warmUpBytes) + (atOffsets ? ", read at offsets" : "");
}

} // namespace

TEST(PlacedEncode, GivesTheOrderedTextOnEveryShape) {
    std::mt19937 rng(31);
    struct Case {
        std::string name;
        std::unique_ptr<KeyBuffer> key;
        int alphabet;
        std::size_t size;
    };
    std::vector<Case> cases;
    cases.push_back({"random full key", RandomKey(KeySize, 256, rng), 256, 30000});
    cases.push_back({"short key, small alphabet", RandomKey(500, 8, rng), 8, 20000});
    // Guessed chains a period apart never meet the true one: every window's text
    // is the fix-up's.
    auto periodic = RandomKey(KeySize, 256, rng);
    for (std::size_t k = 0; k < periodic->bytes.size(); ++k)
        periodic->bytes[k] = static_cast<std::uint8_t>((k * 5) % 64);
    cases.push_back({"periodic key", std::move(periodic), 64, 20000});
    cases.push_back({"one byte", RandomKey(KeySize, 256, rng), 256, 1});
    cases.push_back({"no bytes", RandomKey(KeySize, 256, rng), 256, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = RandomBytes(c.size, c.alphabet, rng);
        const std::string expected = Header + ReferenceEncode(*c.key, input, 0).output;
        for (const EngineOptions& options : Shapes())
            for (const bool atOffsets : {false, true}) {
                SCOPED_TRACE(Describe(options, atOffsets));
                const Outcome got = EncodePlaced(*c.key, input, options, atOffsets);
                ASSERT_EQ(got.error, std::nullopt);
                ASSERT_EQ(got.text, expected);
                // One thread writes in order; workers place, and the end is set once.
                EXPECT_EQ(got.ends, options.threads == 1 ? 0 : 1);
                if (options.threads != 1 && c.size > 0) {
                    EXPECT_GT(got.placed, 0);
                }
            }
    }
}

// A byte that cannot be encoded (inside a window, in the next one's warm-up, the
// last), a read failing, and a cancel: the text before the failure and nothing
// after it.
TEST(PlacedEncode, FailuresLeaveTheReferencePrefix) {
    std::mt19937 rng(32);
    auto key = RandomKey(KeySize, 255, rng); // no byte 255 anywhere
    const std::size_t n = 10000;
    const EngineOptions shapes[] = {{2, 1000, 300}, {3, 1000, 300}, {8, 64, 100}, {0, 1000, 300}};
    for (const std::size_t failing : {std::size_t{4500}, std::size_t{5990}, n - 1}) {
        auto input = RandomBytes(n, 255, rng);
        input[failing] = 255;
        const std::string expected = Header + ReferenceEncode(*key, input, 0).output;
        for (const EngineOptions& options : shapes)
            for (const bool atOffsets : {false, true}) {
                SCOPED_TRACE("byte at " + std::to_string(failing) + ", " +
                             Describe(options, atOffsets));
                const Outcome got = EncodePlaced(*key, input, options, atOffsets);
                ASSERT_TRUE(got.error.has_value());
                EXPECT_NE(got.error->find("at offset " + std::to_string(failing) + ":"),
                          std::string::npos)
                    << *got.error;
                EXPECT_EQ(got.text, expected);
                EXPECT_EQ(got.ends, 1);
            }
    }
    const auto input = RandomBytes(n, 255, rng);
    for (const std::size_t failAfter : {std::size_t{6123}, std::size_t{7000}})
        for (const EngineOptions& options : shapes)
            for (const bool atOffsets : {false, true}) {
                SCOPED_TRACE("read failing after " + std::to_string(failAfter) + ", " +
                             Describe(options, atOffsets));
                Faults run;
                run.failAfter = failAfter;
                const Outcome got = EncodePlaced(*key, input, options, atOffsets, run);
                EXPECT_EQ(got.error, "read failed");
                EXPECT_EQ(got.text,
                          Header +
                              ReferenceEncode(*key, std::span(input).first(failAfter), 0).output);
                EXPECT_EQ(got.ends, 1);
            }
    const std::string whole = Header + ReferenceEncode(*key, input, 0).output;
    for (const EngineOptions& options : shapes) {
        SCOPED_TRACE("cancelled, " + Describe(options, true));
        Faults run;
        run.cancelAt = 3;
        const Outcome got = EncodePlaced(*key, input, options, true, run);
        EXPECT_EQ(got.error, "cancelled");
        EXPECT_LT(got.text.size(), whole.size());
        EXPECT_EQ(got.text, whole.substr(0, got.text.size()));
        EXPECT_EQ(got.ends, 1);
    }
}

// The sink failing part-way, like a full disk: the output keeps every byte that
// fitted, as the ordered writer's would, and nothing after; a placement that
// fails only once still ends the run, with no byte after the failing window.
// The sink's failure wins over a later byte that cannot be encoded, not over an
// earlier one.
TEST(PlacedEncode, ASinkFailingPartWayKeepsWhatFitted) {
    std::mt19937 rng(33);
    auto key = RandomKey(KeySize, 255, rng);
    const std::size_t n = 20000;
    const std::size_t window = 1000;
    auto input = RandomBytes(n, 255, rng);
    const std::string whole = Header + ReferenceEncode(*key, input, 0).output;
    const EngineOptions shapes[] = {{2, window, 300}, {3, window, 300}, {8, window, 300}};
    for (const bool fullDisk : {true, false})
        for (const std::size_t failFrom : {Header.size() + 1, whole.size() / 2, whole.size() - 1})
            for (const EngineOptions& options : shapes) {
                SCOPED_TRACE(std::string(fullDisk ? "full disk" : "placement failing once") +
                             " from " + std::to_string(failFrom) + ", " + Describe(options, true));
                Faults run;
                run.sinkFailsFrom = failFrom;
                run.sinkFailsInOrderToo = fullDisk;
                const Outcome got = EncodePlaced(*key, input, options, true, run);
                ASSERT_TRUE(got.error.has_value());
                EXPECT_NE(got.error->find("no space left at " + std::to_string(failFrom)),
                          std::string::npos)
                    << *got.error;
                EXPECT_EQ(got.ends, 1);
                if (fullDisk) {
                    EXPECT_EQ(got.text, whole.substr(0, failFrom));
                    continue;
                }
                // The failing window's text went again in order, whole.
                EXPECT_EQ(got.text, whole.substr(0, got.text.size()));
                EXPECT_GE(got.text.size(), failFrom);
                EXPECT_LE(got.text.size(), failFrom + 7 * window);
            }

    for (const bool byteFirst : {true, false}) {
        auto failing = input;
        const std::size_t at = byteFirst ? n / 4 : 3 * n / 4;
        failing[at] = 255;
        const std::string expected = Header + ReferenceEncode(*key, failing, 0).output;
        for (const EngineOptions& options : shapes) {
            SCOPED_TRACE(std::string(byteFirst ? "byte first, " : "sink first, ") +
                         Describe(options, true));
            Faults run;
            run.sinkFailsFrom = whole.size() / 2;
            run.sinkFailsInOrderToo = true;
            const Outcome got = EncodePlaced(*key, failing, options, true, run);
            ASSERT_TRUE(got.error.has_value());
            if (byteFirst) {
                EXPECT_NE(got.error->find("at offset " + std::to_string(at) + ":"),
                          std::string::npos)
                    << *got.error;
                EXPECT_EQ(got.text, expected);
            } else {
                EXPECT_NE(got.error->find("no space left"), std::string::npos) << *got.error;
                EXPECT_EQ(got.text, expected.substr(0, whole.size() / 2));
            }
            EXPECT_EQ(got.ends, 1);
        }
    }
}
