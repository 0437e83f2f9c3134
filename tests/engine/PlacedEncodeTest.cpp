// The encoder writing into a sink that takes bytes at offsets: its workers put
// each window's text in place, and the result must be byte for byte the text
// the ordered writer gives, on any thread count and window shape. A failure,
// wherever it comes from, leaves exactly the text before it, and the sink's
// end is set once however the run ends.
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/StreamShapes.h"
#include "tests/support/ReferenceCipher.h"
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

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
                     const EngineOptions& options, Reading reading, const Faults& run = {}) {
    PlacedStringOutput output;
    output.failFrom = run.sinkFailsFrom;
    output.failInOrderToo = run.sinkFailsInOrderToo;
    CancellingProgress progress(run.cancelAt);
    PieceSource source(input, run.failAfter, reading);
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
            for (const Reading reading : {Reading::InTurn, Reading::AtOffsets}) {
                SCOPED_TRACE(Describe(options, reading));
                const Outcome got = EncodePlaced(*c.key, input, options, reading);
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
            for (const Reading reading : {Reading::InTurn, Reading::AtOffsets}) {
                SCOPED_TRACE("byte at " + std::to_string(failing) + ", " +
                             Describe(options, reading));
                const Outcome got = EncodePlaced(*key, input, options, reading);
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
            for (const Reading reading : {Reading::InTurn, Reading::AtOffsets}) {
                SCOPED_TRACE("read failing after " + std::to_string(failAfter) + ", " +
                             Describe(options, reading));
                Faults run;
                run.failAfter = failAfter;
                const Outcome got = EncodePlaced(*key, input, options, reading, run);
                EXPECT_EQ(got.error, "read failed");
                EXPECT_EQ(got.text,
                          Header +
                              ReferenceEncode(*key, std::span(input).first(failAfter), 0).output);
                EXPECT_EQ(got.ends, 1);
            }
    const std::string whole = Header + ReferenceEncode(*key, input, 0).output;
    for (const EngineOptions& options : shapes) {
        SCOPED_TRACE("cancelled, " + Describe(options, Reading::AtOffsets));
        Faults run;
        run.cancelAt = 3;
        const Outcome got = EncodePlaced(*key, input, options, Reading::AtOffsets, run);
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
    // Windows of 4096 run as halves, and from three workers on each is joined
    // at its front to the window before's end. On a short key of few values the
    // chains meet within a stride or two, so that the windows' texts begin
    // part-way into their buffers.
    const EngineOptions shapes[] = {
        {2, window, 300}, {3, window, 300}, {8, window, 300}, {3, 4096, 300}, {8, 4096, 300}};
    const auto shortKey = RandomKey(500, 8, rng);
    const auto shortInput = RandomBytes(n, 8, rng);
    const std::string shortWhole = Header + ReferenceEncode(*shortKey, shortInput, 0).output;
    struct Keyed {
        const char* name;
        const KeyBuffer& key;
        const std::vector<std::uint8_t>& input;
        const std::string& whole;
    };
    for (const Keyed& k : {Keyed{"full key", *key, input, whole},
                           Keyed{"short key", *shortKey, shortInput, shortWhole}})
        for (const bool fullDisk : {true, false})
            for (const std::size_t failFrom :
                 {Header.size() + 1, k.whole.size() / 2, k.whole.size() - 1})
                for (const EngineOptions& options : shapes) {
                    SCOPED_TRACE(std::string(k.name) + ", " +
                                 (fullDisk ? "full disk" : "placement failing once") + " from " +
                                 std::to_string(failFrom) + ", " +
                                 Describe(options, Reading::AtOffsets));
                    Faults run;
                    run.sinkFailsFrom = failFrom;
                    run.sinkFailsInOrderToo = fullDisk;
                    const Outcome got =
                        EncodePlaced(k.key, k.input, options, Reading::AtOffsets, run);
                    ASSERT_TRUE(got.error.has_value());
                    EXPECT_NE(got.error->find("no space left at " + std::to_string(failFrom)),
                              std::string::npos)
                        << *got.error;
                    EXPECT_EQ(got.ends, 1);
                    if (fullDisk) {
                        EXPECT_EQ(got.text, k.whole.substr(0, failFrom));
                        continue;
                    }
                    // The failing window's text went again in order, whole.
                    EXPECT_EQ(got.text, k.whole.substr(0, got.text.size()));
                    EXPECT_GE(got.text.size(), failFrom);
                    EXPECT_LE(got.text.size(), failFrom + 7 * options.windowBytes);
                }

    for (const bool byteFirst : {true, false}) {
        auto failing = input;
        const std::size_t at = byteFirst ? n / 4 : 3 * n / 4;
        failing[at] = 255;
        const std::string expected = Header + ReferenceEncode(*key, failing, 0).output;
        for (const EngineOptions& options : shapes) {
            SCOPED_TRACE(std::string(byteFirst ? "byte first, " : "sink first, ") +
                         Describe(options, Reading::AtOffsets));
            Faults run;
            run.sinkFailsFrom = whole.size() / 2;
            run.sinkFailsInOrderToo = true;
            const Outcome got = EncodePlaced(*key, failing, options, Reading::AtOffsets, run);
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
