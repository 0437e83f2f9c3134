// The decoder writing into a sink that takes bytes at offsets: each window's
// bytes are put in place, by a worker or the calling thread, and the result must
// be byte for byte what the ordered writer gives, on any thread count and window
// shape.
// A failure, wherever it comes from, leaves exactly the bytes before it, and the
// sink's end is set once however the run ends.
#include "engine/CipherStream.h"
#include "engine/internal/RunPlan.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/StreamShapes.h"
#include "tests/support/ReferenceCipher.h"
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct Faults {
    std::optional<std::size_t> sinkFailsFrom; // the sink's placed bytes from here
    bool sinkFailsInOrderToo = false;         // and its writes in order (a full disk)
    std::optional<int> cancelAt;              // the report that cancels
};

struct Outcome {
    std::string output;
    std::optional<std::string> error;
    int placed = 0;
    int ends = 0;
};

Outcome DecodePlaced(const KeyBuffer& key, const std::string& text, const EngineOptions& options,
                     Reading reading, const Faults& run = {}) {
    PlacedStringOutput output;
    output.failFrom = run.sinkFailsFrom;
    output.failInOrderToo = run.sinkFailsInOrderToo;
    CancellingProgress progress(run.cancelAt);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    PieceSource source(bytes, SIZE_MAX, reading);
    Outcome outcome;
    try {
        DecodeStream(key, source, static_cast<std::int64_t>(text.size()), output, progress,
                     options);
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    outcome.output = output.text;
    outcome.placed = output.placed;
    outcome.ends = output.ends;
    return outcome;
}

// Whether a run with these options has workers, and so places.
bool Places(const EngineOptions& options) {
    return !PlanRun(options, Direction::Decode).Inline();
}

} // namespace

TEST(PlacedDecode, GivesTheOrderedBytesOnEveryShape) {
    std::mt19937 rng(41);
    const auto key = RandomKey(KeySize, 256, rng);
    const auto shortKey = RandomKey(500, 8, rng);
    const std::string body = ReferenceEncode(*key, RandomBytes(30000, 256, rng), 77).output;
    const std::string wrapping = ReferenceEncode(*shortKey, RandomBytes(20000, 8, rng), 3).output;
    const std::size_t cut = body.find(' ', 2 * body.size() / 3) + 1;
    const struct {
        std::string name;
        const KeyBuffer& key;
        std::string text;
    } cases[] = {
        {"a whole cipher text", *key, "77 " + body},
        {"a short key's, wrapping past its end", *shortKey, "3 " + wrapping},
        {"a position outside the key", *key, "77 " + body.substr(0, cut) + "999999 " + body},
        {"a byte 0", *key, "77 " + body.substr(0, cut) + '\0' + body},
        {"the header alone", *key, "77 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceResult expected = ReferenceDecode(c.key, c.text);
        for (const EngineOptions& options : Shapes())
            for (const Reading reading : {Reading::InTurn, Reading::AtOffsets}) {
                SCOPED_TRACE(Describe(options, reading));
                const Outcome got = DecodePlaced(c.key, c.text, options, reading);
                ASSERT_EQ(got.output, expected.output);
                ASSERT_EQ(got.error.has_value(), expected.failedAt.has_value());
                if (got.error) {
                    EXPECT_NE(got.error->find(ReferenceFailureMark(expected)), std::string::npos)
                        << *got.error;
                }
                EXPECT_EQ(got.ends, Places(options) ? 1 : 0);
                if (!Places(options)) {
                    EXPECT_EQ(got.placed, 0);
                } else if (!expected.output.empty()) {
                    EXPECT_GT(got.placed, 0);
                }
            }
    }
}

// The sink failing part-way, like a full disk: the output keeps every byte that
// fitted, as the ordered writer's would, and nothing after; a placement that
// fails only once still ends the run, with no byte after the failing window. A
// number outside the key before the failing byte wins, one after it does not.
// A cancel leaves a prefix of the bytes.
TEST(PlacedDecode, FailuresLeaveTheOrderedPrefix) {
    std::mt19937 rng(42);
    const auto key = RandomKey(KeySize, 256, rng);
    const std::string text = "5 " + ReferenceEncode(*key, RandomBytes(40000, 256, rng), 5).output;
    const std::string whole = ReferenceDecode(*key, text).output;
    const EngineOptions shapes[] = {
        {2, 4096, 0}, {3, 4096, 0}, {8, 4096, 0}, {0, 1000, 0}, {8, 1 << 20, 0}};
    for (const bool fullDisk : {true, false})
        for (const std::size_t failFrom : {std::size_t{1}, whole.size() / 2, whole.size() - 1})
            for (const EngineOptions& options : shapes) {
                SCOPED_TRACE(std::string(fullDisk ? "full disk" : "placement failing once") +
                             " from " + std::to_string(failFrom) + ", " + Describe(options));
                Faults run;
                run.sinkFailsFrom = failFrom;
                run.sinkFailsInOrderToo = fullDisk;
                const Outcome got = DecodePlaced(*key, text, options, Reading::AtOffsets, run);
                ASSERT_TRUE(got.error.has_value());
                EXPECT_NE(got.error->find("no space left at " + std::to_string(failFrom)),
                          std::string::npos)
                    << *got.error;
                if (fullDisk) {
                    EXPECT_EQ(got.output, whole.substr(0, failFrom));
                } else {
                    // The failing window's bytes went again in order, whole.
                    EXPECT_EQ(got.output, whole.substr(0, got.output.size()));
                    EXPECT_GE(got.output.size(), failFrom);
                }
                EXPECT_EQ(got.ends, Places(options) ? 1 : 0);
            }

    for (const bool numberFirst : {true, false}) {
        const std::size_t cut = text.find(' ', numberFirst ? text.size() / 4 : 3 * text.size() / 4);
        const std::string failing = text.substr(0, cut + 1) + "-1000000 " + text.substr(cut + 1);
        const ReferenceResult expected = ReferenceDecode(*key, failing);
        for (const EngineOptions& options : shapes) {
            SCOPED_TRACE(std::string(numberFirst ? "number first, " : "sink first, ") +
                         Describe(options));
            Faults run;
            run.sinkFailsFrom = whole.size() / 2;
            run.sinkFailsInOrderToo = true;
            const Outcome got = DecodePlaced(*key, failing, options, Reading::AtOffsets, run);
            ASSERT_TRUE(got.error.has_value());
            if (numberFirst) {
                EXPECT_NE(got.error->find(ReferenceFailureMark(expected)), std::string::npos)
                    << *got.error;
                EXPECT_EQ(got.output, expected.output);
            } else {
                EXPECT_NE(got.error->find("no space left"), std::string::npos) << *got.error;
                EXPECT_EQ(got.output, expected.output.substr(0, whole.size() / 2));
            }
        }
    }

    for (const EngineOptions& options : shapes) {
        SCOPED_TRACE("cancelled, " + Describe(options));
        Faults run;
        run.cancelAt = 3;
        const Outcome got = DecodePlaced(*key, text, options, Reading::AtOffsets, run);
        EXPECT_EQ(got.error, "cancelled");
        // A window's bytes are placed before its reports: a cancel in the one
        // window of the text keeps them all.
        if (options.windowBytes < text.size()) {
            EXPECT_LT(got.output.size(), whole.size());
        }
        EXPECT_EQ(got.output, whole.substr(0, got.output.size()));
        EXPECT_EQ(got.ends, Places(options) ? 1 : 0);
    }
}
