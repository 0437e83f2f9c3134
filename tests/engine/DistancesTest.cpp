// Distances where their decimal text changes length (9999, 10000, 10001) and keys
// where every distance has six digits, through the whole-input and the streaming
// encoder; the decoder's failing numbers at every thread count.
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ReferenceCipher.h"
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace std::string_literals;

namespace {

struct Outcome {
    std::string output;
    std::optional<std::string> error;
};

Outcome Encode(const KeyBuffer& key, std::span<const std::uint8_t> input, std::int32_t start,
               const EngineOptions& options) {
    StringOutput output;
    NullProgressSink progress;
    SpanSource source(input);
    Outcome outcome;
    try {
        EncodeStream(key, source, static_cast<std::int64_t>(input.size()), start, output, progress,
                     options);
    } catch (const EngineError& error) {
        outcome.error = error.what();
    }
    outcome.output = output.text;
    return outcome;
}

Outcome Decode(const KeyBuffer& key, const std::string& text, const EngineOptions& options) {
    StringOutput output;
    NullProgressSink progress;
    const auto bytes = Bytes(text);
    SpanSource source(bytes);
    Outcome outcome;
    try {
        DecodeStream(key, source, static_cast<std::int64_t>(bytes.size()), output, progress,
                     options);
    } catch (const EngineError& error) {
        outcome.error = error.what();
    }
    outcome.output = output.text;
    return outcome;
}

// A key of zeros but for `value` at `positions`.
std::unique_ptr<KeyBuffer> SparseKey(std::int32_t length, std::uint8_t value,
                                     std::initializer_list<std::int32_t> positions) {
    auto key = std::make_unique<KeyBuffer>();
    key->KeyLength = length;
    for (const std::int32_t at : positions)
        key->bytes[static_cast<std::size_t>(at)] = value;
    return key;
}

const EngineOptions Shapes[] = {{1, 512 << 10, 0}, {3, 512 << 10, 256 << 10}, {8, 4096, 1000}};

} // namespace

// The distance to the one 1 in a key of zeros, then a 0 right after it.
TEST(EngineDistances, WhereTheirTextGrowsADigit) {
    for (const std::int32_t distance :
         {9, 10, 99, 100, 999, 1000, 9999, 10000, 10001, 99999, 100000}) {
        SCOPED_TRACE(distance);
        const auto key = SparseKey(distance + 2, 1, {distance});
        const std::vector<std::uint8_t> input{1, 0};
        const std::string expected = std::to_string(distance) + " 0 ";
        StringOutput whole;
        NullProgressSink progress;
        EncodeBytes(*key, input, 0, whole, progress);
        EXPECT_EQ(whole.text, expected);
        for (const EngineOptions& options : Shapes)
            EXPECT_EQ(Encode(*key, input, 0, options).output, expected) << options.threads;
        StringOutput decoded;
        const auto text = Bytes("0 " + expected);
        DecodeCipherText(*key, text, decoded, progress);
        EXPECT_EQ(decoded.text, "\1\0"s);
    }
}

// Every distance six digits and a space: seven bytes of text for each byte of
// input, the most there can be for a full key, over several windows.
TEST(EngineDistances, SixDigitsForEveryByte) {
    const auto key = SparseKey(KeySize, 7, {0, 115000, 230000});
    const std::vector<std::uint8_t> input(3 << 20, 7);
    // From 0 the chain goes to 115000 and 230000, then past the key's end (231072)
    // to position 115000 again, and so on.
    std::string expected = "0 114999 ";
    while (expected.size() < 7 * input.size())
        expected += "114999 115000 ";
    expected.resize(expected.size() - (expected.size() - 2 - 7 * (input.size() - 1)));
    const std::string start = ReferenceEncode(*key, std::span(input).first(14), 0).output;
    ASSERT_EQ(expected.substr(0, start.size()), start);
    for (const EngineOptions& options : Shapes) {
        SCOPED_TRACE(options.threads);
        const Outcome got = Encode(*key, input, 0, options);
        ASSERT_EQ(got.error, std::nullopt);
        EXPECT_EQ(got.output.size(), expected.size());
        EXPECT_TRUE(got.output == expected) << "the cipher texts differ";
    }
}

// Numbers that lead outside the key, at every thread count (eight and more take
// the position pass by groups) and window size: the failure names the key position
// of the step-by-step decoder, after the same output.
TEST(EngineDistances, FailingNumbersNameTheirKeyPosition) {
    std::mt19937 rng(51);
    const auto key = RandomKey(KeySize, 256, rng);
    const std::string body = ReferenceEncode(*key, RandomBytes(20000, 256, rng), 77).output;
    const auto example = ExampleKey();
    struct Case {
        const char* name;
        const KeyBuffer& key;
        std::string text;
    };
    const Case cases[] = {
        {"distance of L at 0", *example, "0 8 "},
        {"position L", *example, "3 5 "},
        {"negative header, negative position", *example, "-5 2 "},
        {"negative distance", *example, "6 -7 "},
        {"after many good numbers", *key,
         "77 " + body.substr(0, body.find(' ', 30000) + 1) + "231072 " + body.substr(0, 5000)},
        {"a negative number after many", *key,
         "77 " + body.substr(0, body.find(' ', 50000) + 1) + "-2000000000 1 2 "},
        {"far past the key's end", *key, "77 " + body + "2000000000 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceResult expected = ReferenceDecode(c.key, c.text);
        ASSERT_TRUE(expected.failedAt.has_value());
        for (const unsigned threads : {1u, 2u, 8u, 9u})
            for (const std::size_t window :
                 {std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
                if (window < 64 && !TinyWindowsToo)
                    continue;
                SCOPED_TRACE(std::to_string(threads) + " threads, window " +
                             std::to_string(window));
                const Outcome got = Decode(c.key, c.text, {threads, window, 0});
                EXPECT_EQ(got.output, expected.output);
                ASSERT_TRUE(got.error.has_value());
                const std::string mark = ReferenceFailureMark(expected) + " the number";
                const std::string position =
                    "key position " + std::to_string(*expected.failedKeyPosition) + ",";
                EXPECT_NE(got.error->find(mark), std::string::npos) << *got.error;
                EXPECT_NE(got.error->find(position), std::string::npos)
                    << *got.error << " (expected " << position << ")";
            }
    }
}
