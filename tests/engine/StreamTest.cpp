// The streaming engine on all cores against the plain step-by-step scan: many
// window boundaries in small inputs, every kind of key, failures anywhere.
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/StreamShapes.h"
#include "tests/support/ReferenceCipher.h"
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

struct Outcome {
    std::string output;
    std::optional<std::string> error;
};

Outcome EncodeWith(const KeyBuffer& key, std::span<const std::uint8_t> input,
                   std::int32_t startOffset, const EngineOptions& options, Reading reading,
                   std::size_t failAfter = SIZE_MAX) {
    StringOutput output;
    NullProgressSink progress;
    PieceSource source(input, failAfter, reading);
    Outcome outcome;
    try {
        EncodeStream(key, source, static_cast<std::int64_t>(input.size()), startOffset, output,
                     progress, options);
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    outcome.output = output.text;
    return outcome;
}

Outcome DecodeWith(const KeyBuffer& key, const std::string& text, const EngineOptions& options,
                   Reading reading, std::size_t failAfter = SIZE_MAX) {
    StringOutput output;
    NullProgressSink progress;
    const auto bytes = Bytes(text);
    PieceSource source(bytes, failAfter, reading);
    Outcome outcome;
    try {
        DecodeStream(key, source, static_cast<std::int64_t>(bytes.size()), output, progress,
                     options);
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    outcome.output = output.text;
    return outcome;
}

// A full key where `rare` occurs only at the last position: its scans cross the key.
std::unique_ptr<KeyBuffer> CraftedKey(std::uint8_t rare, std::mt19937& rng) {
    auto key = RandomKey(KeySize, 255, rng);
    for (auto& b : key->bytes)
        if (b >= rare)
            ++b;
    key->bytes[KeySize - 1] = rare;
    return key;
}

// The same 64 values over and over: chains a period apart never meet.
std::unique_ptr<KeyBuffer> PeriodicKey() {
    auto key = std::make_unique<KeyBuffer>();
    for (std::size_t k = 0; k < key->bytes.size(); ++k)
        key->bytes[k] = static_cast<std::uint8_t>((k * 37) % 64);
    key->KeyLength = KeySize;
    return key;
}

} // namespace

TEST(EngineStream, EncoderMatchesTheStepByStepScan) {
    std::mt19937 rng(21);
    struct Case {
        std::string name;
        std::unique_ptr<KeyBuffer> key;
        int alphabet; // of the input
        std::size_t size;
        std::int32_t startOffset;
    };
    std::vector<Case> cases;
    cases.push_back({"random full key", RandomKey(KeySize, 256, rng), 256, 40000, 0});
    cases.push_back({"negative start offset", RandomKey(KeySize, 256, rng), 256, 20000, -70000});
    cases.push_back({"short key, small alphabet", RandomKey(500, 8, rng), 8, 30000, 17});
    cases.push_back({"start offset beyond a short key", RandomKey(300, 4, rng), 4, 20000, 9000});
    cases.push_back({"start offset at the key's end", RandomKey(200, 4, rng), 4, 5000, 200});
    cases.push_back({"periodic key", PeriodicKey(), 64, 40000, 5});
    cases.push_back({"crafted key", CraftedKey(0xAB, rng), 256, 12000, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto input = RandomBytes(c.size, c.alphabet, rng);
        const ReferenceResult expected = ReferenceEncode(*c.key, input, c.startOffset);
        ASSERT_FALSE(expected.failedAt.has_value());
        for (const EngineOptions& options : Shapes())
            for (const Reading reading : ReadingsFor(options)) {
                SCOPED_TRACE(Describe(options, reading));
                const Outcome got = EncodeWith(*c.key, input, c.startOffset, options, reading);
                ASSERT_EQ(got.error, std::nullopt);
                ASSERT_EQ(got.output, expected.output);
            }
    }
}

// The byte that cannot be encoded in the middle of a window, among the last bytes
// of a window (the next window's warm-up), and last; then a failing read. The
// output is always the reference's text of the bytes before.
TEST(EngineStream, EncoderFailuresLeaveTheReferencePrefix) {
    std::mt19937 rng(22);
    auto key = RandomKey(KeySize, 255, rng); // no byte 255 anywhere
    const std::size_t n = 10000;
    const EngineOptions shapes[] = {{1, 1000, 300}, {3, 1000, 300}, {0, 1000, 300}, {2, 64, 100}};
    for (const std::size_t failing : {std::size_t{4500}, std::size_t{5990}, n - 1}) {
        auto input = RandomBytes(n, 255, rng);
        input[failing] = 255;
        const ReferenceResult expected = ReferenceEncode(*key, input, 0);
        ASSERT_EQ(expected.failedAt, failing);
        for (const EngineOptions& options : shapes)
            for (const Reading reading : ReadingsFor(options)) {
                SCOPED_TRACE(std::to_string(failing) + ", " + Describe(options, reading));
                const Outcome got = EncodeWith(*key, input, 0, options, reading);
                ASSERT_TRUE(got.error.has_value());
                EXPECT_NE(got.error->find("at offset " + std::to_string(failing) + ":"),
                          std::string::npos)
                    << *got.error;
                EXPECT_EQ(got.output, expected.output);
            }
    }
    // A read failing inside a window, and on a window's first byte.
    const auto input = RandomBytes(n, 255, rng);
    for (const std::size_t failAfter : {std::size_t{6123}, std::size_t{7000}})
        for (const EngineOptions& options : shapes)
            for (const Reading reading : ReadingsFor(options)) {
                SCOPED_TRACE("failing read after " + std::to_string(failAfter) + ", " +
                             Describe(options, reading));
                const Outcome got = EncodeWith(*key, input, 0, options, reading, failAfter);
                EXPECT_EQ(got.error, "read failed");
                EXPECT_EQ(got.output,
                          ReferenceEncode(*key, std::span(input).first(failAfter), 0).output);
            }
}

TEST(EngineStream, DecoderMatchesTheStepByStepDecoder) {
    std::mt19937 rng(23);
    const auto key = RandomKey(KeySize, 256, rng);
    const auto input = RandomBytes(3000, 256, rng);
    const std::string body = ReferenceEncode(*key, input, 77).output;
    const std::string digits(3000, '9');
    const std::string blanks(2500, '\n');
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"a whole cipher text", "77 " + body},
        {"missing last space", "77 " + body.substr(0, body.size() - 1)},
        {"line break appended", "77 " + body + "\r\n"},
        {"byte 0 in the middle", "77 " + body.substr(0, 5001) + '\0' + body.substr(5001)},
        {"byte 0 right after a space", "77 " + body.substr(0, body.find(' ', 4000) + 1) + '\0'},
        {"byte 0 at the very end", "77 " + body + '\0'},
        {"odd tokens", "5 +1 3x x7 -  \t12\r\n34 4294967298 \v\v9 0 1 2 "},
        {"tokens longer than a window",
         "3 " + digits + " 1 -" + digits + "7 2 " + blanks + "8 " + blanks + "x" + digits + " 5 "},
        {"a header longer than a window", blanks + "-" + digits + " 3 4 "},
        {"a last token of blanks", "9 1 2 " + blanks},
        {"a last token of blanks and a byte 0", "9 1 2 " + blanks + '\0'},
        {"no space at all", digits},
        {"a position outside the key", "77 " + body.substr(0, 7000) + "999999 1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceResult expected = ReferenceDecode(*key, c.text);
        for (const EngineOptions& options : Shapes())
            for (const Reading reading : ReadingsFor(options)) {
                SCOPED_TRACE(Describe(options, reading));
                const Outcome got = DecodeWith(*key, c.text, options, reading);
                ASSERT_EQ(got.output, expected.output);
                ASSERT_EQ(got.error.has_value(), expected.failedAt.has_value())
                    << got.error.value_or("");
                if (got.error) {
                    EXPECT_NE(got.error->find(ReferenceFailureMark(expected)), std::string::npos)
                        << *got.error;
                }
            }
    }
}

// A read failing inside a number, right after a space and on a window's first
// byte: the output is that of the numbers whose space was read.
TEST(EngineStream, DecoderReadFailuresKeepTheNumbersBefore) {
    std::mt19937 rng(26);
    const auto key = RandomKey(KeySize, 256, rng);
    const std::string text = "77 " + ReferenceEncode(*key, RandomBytes(4000, 256, rng), 77).output;
    const std::size_t afterSpace = text.find(' ', 6000) + 1;
    const EngineOptions shapes[] = {{1, 4096, 0}, {3, 4096, 0}, {0, 1000, 0}, {2, 7, 0}};
    for (const std::size_t failAfter : {afterSpace + 1, afterSpace, std::size_t{8192}}) {
        const std::size_t complete = text.rfind(' ', failAfter - 1) + 1;
        const ReferenceResult expected = ReferenceDecode(*key, text.substr(0, complete));
        ASSERT_FALSE(expected.failedAt.has_value());
        for (const EngineOptions& options : shapes)
            for (const Reading reading : ReadingsFor(options)) {
                SCOPED_TRACE("failing read after " + std::to_string(failAfter) + ", " +
                             Describe(options, reading));
                const Outcome got = DecodeWith(*key, text, options, reading, failAfter);
                EXPECT_EQ(got.error, "read failed");
                EXPECT_EQ(got.output, expected.output);
            }
    }
}

// A token that a chunk boundary cuts is carried in front of the next chunk: in the
// room a chunk read at offsets keeps before itself where it fits (up to 64 bytes),
// in a larger buffer where it does not.
TEST(EngineStream, DecoderCarriesTokensAcrossChunkBoundaries) {
    std::vector<std::uint8_t> counting(KeySize);
    for (std::size_t k = 0; k < counting.size(); ++k)
        counting[k] = static_cast<std::uint8_t>(k);
    const auto key = MakeKey(counting);
    constexpr std::size_t Window = 4096;
    for (const std::size_t before : {1u, 63u, 64u, 65u, 66u, 200u}) {
        // Numbers 0 up to a long token of leading zeros that starts `before` bytes
        // before the boundary, then a few more.
        std::string text = "0 ";
        if ((Window - before - text.size()) % 2 == 1)
            text += "00 ";
        while (text.size() < Window - before)
            text += "0 ";
        text += std::string(before + 10, '0') + "1 0 0 2 ";
        ASSERT_EQ(text.find(std::string(before + 10, '0')), Window - before);
        const ReferenceResult expected = ReferenceDecode(*key, text);
        ASSERT_FALSE(expected.failedAt.has_value());
        for (const EngineOptions& options :
             {EngineOptions{1, Window, 0}, EngineOptions{2, Window, 0},
              EngineOptions{3, Window, 0}})
            for (const Reading reading : ReadingsFor(options)) {
                SCOPED_TRACE(std::to_string(before) + " bytes before the boundary, " +
                             Describe(options, reading));
                const Outcome got = DecodeWith(*key, text, options, reading);
                EXPECT_EQ(got.error, std::nullopt);
                EXPECT_EQ(got.output, expected.output);
            }
    }
}

// The decoder's position pass skips whole groups of numbers that stay inside the
// key: keys where positions wrap past the end every few numbers, a negative start,
// chains a period apart, and numbers outside a short key in the middle of a group.
TEST(EngineStream, DecoderMatchesForEveryKeyKind) {
    std::mt19937 rng(25);
    struct Case {
        std::string name;
        std::unique_ptr<KeyBuffer> key;
        int alphabet;
        std::int32_t startOffset;
    };
    std::vector<Case> cases;
    cases.push_back({"short key, small alphabet", RandomKey(500, 8, rng), 8, 17});
    cases.push_back({"negative start offset", RandomKey(KeySize, 256, rng), 256, -70000});
    cases.push_back({"start offset beyond a short key", RandomKey(300, 4, rng), 4, 9000});
    cases.push_back({"periodic key", PeriodicKey(), 64, 5});
    for (const Case& c : cases) {
        const auto input = RandomBytes(9000, c.alphabet, rng);
        const std::string body = ReferenceEncode(*c.key, input, c.startOffset).output;
        const std::string header = std::to_string(c.startOffset) + " ";
        const std::size_t cut = body.find(' ', body.size() / 3) + 1;
        std::string zeros;
        for (int k = 0; k < 63; ++k)
            zeros += "0 ";
        const std::pair<std::string, std::string> texts[] = {
            {"whole", header + body},
            {"a number of the key's length", header + body.substr(0, cut) +
                                                 std::to_string(c.key->KeyLength) + " " +
                                                 body.substr(cut)},
            {"a number far below the key",
             header + body.substr(0, cut) + "-1000000 " + body.substr(cut)},
            {"a first number short of the key", header + "1 " + body},
            {"the 64th number on the key's end",
             "0 " + zeros + std::to_string(c.key->KeyLength - 63) + " 1 " + body},
        };
        for (const auto& [kind, text] : texts) {
            SCOPED_TRACE(c.name + ", " + kind);
            const ReferenceResult expected = ReferenceDecode(*c.key, text);
            for (const EngineOptions& options : Shapes())
                for (const Reading reading : ReadingsFor(options)) {
                    SCOPED_TRACE(Describe(options, reading));
                    const Outcome got = DecodeWith(*c.key, text, options, reading);
                    ASSERT_EQ(got.output, expected.output);
                    ASSERT_EQ(got.error.has_value(), expected.failedAt.has_value());
                    if (got.error) {
                        EXPECT_NE(got.error->find(ReferenceFailureMark(expected)),
                                  std::string::npos)
                            << *got.error;
                    }
                }
        }
    }
}

// Reports come at the same points with the same output handed over, however the
// work is split.
TEST(EngineStream, ReportsDoNotDependOnTheSplit) {
    std::mt19937 rng(24);
    const auto key = RandomKey(KeySize, 256, rng);
    const auto input = RandomBytes(60000, 256, rng);
    const std::string text = "0 " + ReferenceEncode(*key, input, 0).output;
    const auto record = [&](const EngineOptions& options, bool decode,
                            Reading reading = Reading::InTurn) {
        StringOutput output;
        RecordingProgress progress(output);
        const auto bytes = decode ? Bytes(text) : input;
        const auto size = static_cast<std::int64_t>(bytes.size());
        PieceSource source(bytes, SIZE_MAX, reading);
        if (decode)
            DecodeStream(*key, source, size, output, progress, options);
        else
            EncodeStream(*key, source, size, 0, output, progress, options);
        EXPECT_FALSE(progress.pumpedOutOfOrder);
        std::vector<std::pair<int, std::size_t>> reports;
        for (const auto& report : progress.reports)
            reports.emplace_back(report.percent, report.outputSize);
        return reports;
    };
    for (const bool decode : {false, true}) {
        SCOPED_TRACE(decode ? "decoder" : "encoder");
        const auto sequential = record({1, 1 << 20, 0}, decode);
        ASSERT_GT(sequential.size(), 100u);
        for (const EngineOptions& options : Shapes())
            for (const Reading reading : ReadingsFor(options))
                ASSERT_EQ(record(options, decode, reading), sequential)
                    << Describe(options, reading);
    }
}

// A stream of unknown size shows byte counts instead: after the first byte, at
// least every ProgressStride bytes, after the last one.
TEST(EngineStream, UnknownSizeShowsTheBytesProcessed) {
    struct Counting : ProgressSink {
        explicit Counting(const StringOutput& output) : output_(output) {}
        void ShowPercent(int) override { ++percents; }
        void PumpEvents() override { ++pumps; }
        void ShowProcessed(std::int64_t bytes) override {
            counts.push_back(bytes);
            outputs.push_back(output_.text.size());
        }
        int percents = 0, pumps = 0;
        std::vector<std::int64_t> counts;
        std::vector<std::size_t> outputs; // the output handed over by each report
        const StringOutput& output_;
    };
    std::mt19937 rng(25);
    const auto key = RandomKey(KeySize, 256, rng);
    const auto input = RandomBytes(20000, 256, rng);
    const std::string text = "0 " + ReferenceEncode(*key, input, 0).output;
    for (const EngineOptions& options : {EngineOptions{1}, EngineOptions{3, 1000, 500}}) {
        StringOutput encoded, decoded;
        Counting encoding(encoded), decoding(decoded);
        PieceSource plain(input);
        EncodeStream(*key, plain, UnknownInputSize, 0, encoded, encoding, options);
        const auto bytes = Bytes(text);
        PieceSource cipher(bytes);
        DecodeStream(*key, cipher, UnknownInputSize, decoded, decoding, options);
        EXPECT_EQ("0 " + encoded.text, text);
        EXPECT_EQ(decoded.text, std::string(input.begin(), input.end()));
        for (const auto& [sink, total] :
             {std::pair<const Counting*, std::size_t>{&encoding, input.size()},
              {&decoding, text.size()}}) {
            EXPECT_EQ(sink->percents, 0);
            EXPECT_EQ(sink->pumps, static_cast<int>(sink->counts.size()));
            ASSERT_GE(sink->counts.size(), 2u);
            EXPECT_EQ(sink->counts.back(), static_cast<std::int64_t>(total));
            EXPECT_TRUE(std::is_sorted(sink->counts.begin(), sink->counts.end()));
        }
        EXPECT_EQ(encoding.counts.front(), 1);
        EXPECT_EQ(encoding.counts.size(), input.size() / ProgressStride + 2);
        // At most a stride of input bytes, or of decoded bytes, between two reports.
        for (std::size_t k = 1; k < encoding.counts.size(); ++k)
            EXPECT_LE(encoding.counts[k] - encoding.counts[k - 1],
                      static_cast<std::int64_t>(ProgressStride));
        for (std::size_t k = 1; k < decoding.outputs.size(); ++k)
            EXPECT_LE(decoding.outputs[k] - decoding.outputs[k - 1], ProgressStride);
    }
}

// The window's event pump may run a whole second operation inside the first: both
// share the pool, and each gives its own exact output.
TEST(EngineStream, AnOperationInsideAnotherOnesPump) {
    std::mt19937 rng(26);
    const auto key = RandomKey(KeySize, 256, rng);
    const auto outer = RandomBytes(30000, 256, rng);
    const auto inner = RandomBytes(20000, 256, rng);
    const EngineOptions options{0, 1000, 500};
    struct Nesting : ProgressSink {
        void ShowPercent(int) override {}
        void PumpEvents() override {
            if (ran)
                return;
            ran = true;
            StringOutput output;
            NullProgressSink quiet;
            PieceSource source(*input);
            EncodeStream(*key, source, static_cast<std::int64_t>(input->size()), 5, output, quiet,
                         *options);
            text = output.text;
        }
        const KeyBuffer* key;
        const std::vector<std::uint8_t>* input;
        const EngineOptions* options;
        bool ran = false;
        std::string text;
    } nesting;
    nesting.key = key.get();
    nesting.input = &inner;
    nesting.options = &options;
    StringOutput output;
    PieceSource source(outer);
    EncodeStream(*key, source, static_cast<std::int64_t>(outer.size()), 0, output, nesting,
                 options);
    EXPECT_EQ(output.text, ReferenceEncode(*key, outer, 0).output);
    EXPECT_EQ(nesting.text, ReferenceEncode(*key, inner, 5).output);
}
