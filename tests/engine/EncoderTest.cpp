/*
 * Checks the numbers the encoder writes: for each input byte, the distance from the current
 * position to a key byte of the same value, as decimal text and a space. The position rule and the
 * header are tested alone, then EncodeBytes runs through Encode on a table of small keys and on
 * random keys against ReferenceEncode. EncodeBytes writes no header, so the expected texts here
 * begin with the first distance.
 */
#include "engine/Cipher.h"
#include "engine/EngineError.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ReferenceCipher.h"
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

struct Encoded {
    std::string output;
    std::optional<std::string> error;
};

// Keeps the distances written before an EngineError together with its message, so that both can be
// compared after a failure.
Encoded Encode(const KeyBuffer& key, const std::vector<std::uint8_t>& input,
               std::int32_t startOffset) {
    StringOutput output;
    NullProgressSink progress;
    Encoded result;
    try {
        EncodeBytes(key, input, startOffset, output, progress);
    } catch (const EngineError& error) {
        result.error = error.what();
    }
    result.output = output.text;
    return result;
}

// From this start, position 0 lies 2147483648 steps away, one more than a signed 32-bit number
// holds. From Min32 + 1 it is 2147483647, which still fits.
constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();

} // namespace

// The position is p + s while that sum is at most the key length, otherwise s alone. With length
// 8, 6 + 2 = 8 stays 8, which is no key position, and 6 + 3 = 9 becomes 3.
TEST(EngineEncoder, ScanPositionComparesWithTheKeyLength) {
    struct Case {
        // 64 bits wide, since the sums in the table reach -4294967296.
        std::int64_t p, s;
        std::int32_t length;
        std::int64_t position;
    };
    const Case cases[] = {
        {6, 1, 8, 7},
        {6, 2, 8, 8},
        {6, 3, 8, 3}, // L itself, then the step count
        {10, 0, 8, 0},
        {-3, 1, 8, -2},                          // beyond the end, before the start
        {2147483647, 2147483647, 8, 2147483647}, // no overflow in the sum
        {-2147483648, -2147483648, 8, -4294967296},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanPosition(c.p, c.s, c.length), c.position) << c.p << " + " << c.s;
}

TEST(EngineEncoder, HeaderIsTheDecimalStartOffsetAndASpace) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0 "},
        {6, "6 "},
        {-3, "-3 "},
        {231071, "231071 "},
        {2147483647, "2147483647 "},
        {Min32, "-2147483648 "},
    };
    for (const auto& [offset, text] : cases) {
        // A new sink for each offset, so that writes counts from 0.
        StringOutput output;
        WriteCipherHeader(output, offset);
        EXPECT_EQ(output.text, text);
        // The whole header, number and space, has to arrive in a single write.
        EXPECT_EQ(output.writes, 1);
    }
}

// From start p within the key the search covers p to L - 1, passes over L, and resumes at position
// L - p + 1. From 6 with L = 8 it resumes at 3, so 30 at position 2 is never met. After a match at
// L - 1 the search starts at L and resumes at 1, which leaves position 0 out of reach.
TEST(EngineEncoder, ExamplesAndEdgeCases) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> key;
        std::int32_t start;
        std::vector<std::uint8_t> input;
        const char* output;    // what the sink holds at the end
        const char* errorPart; // nullptr: no failure
    };
    const std::vector<std::uint8_t> example = {10, 20, 30, 40, 50, 60, 70, 80};
    const Case cases[] = {
        {"worked example", example, 6, {80, 30, 40}, "1 2 0 ", nullptr},
        {"position L passed over, then the step count", example, 5, {50}, "4 ", nullptr},
        {"below both stretches", example, 6, {30}, "", "input byte 0x1E at offset 0"},
        {"below both stretches from 5", example, 5, {20}, "", "not reachable in the key"},
        {"after a match at L - 1 position 0 is out of reach",
         example,
         6,
         {80, 10},
         "1 ",
         "input byte 0x0A at offset 1"},
        {"after a match at L - 1 position 1 is next", example, 6, {80, 20}, "1 1 ", nullptr},
        {"second stretch reaches L - 1", example, 7, {80, 80}, "0 7 ", nullptr},
        {"start at L", example, 8, {20}, "1 ", nullptr},
        {"start beyond L begins at 0", example, 10, {10, 30}, "0 1 ", nullptr},
        {"negative start", example, -3, {10}, "3 ", nullptr},
        {"negative start, distance beyond L - 1", example, -3, {80}, "10 ", nullptr},
        {"negative start, then the rule after L - 1",
         example,
         -3,
         {80, 10},
         "10 ",
         "input byte 0x0A at offset 1"},
        {"empty input", example, 6, {}, "", nullptr},
        {"empty input, negative start", example, -3, {}, "", nullptr},
        {"empty key, empty input", {}, 0, {}, "", nullptr},
        {"empty key", {}, 0, {1}, "", "input byte 0x01 at offset 0"},
        {"one-byte key", {7}, 0, {7}, "0 ", nullptr},
        {"one-byte key cannot go on", {7}, 0, {7, 7}, "0 ", "at offset 1"},
        {"farthest start the numbers can carry", {5}, Min32 + 1, {5}, "2147483647 ", nullptr},
        {"a distance beyond 32 bits", {5}, Min32, {5}, "", "exceeds 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key = MakeKey(c.key);
        const Encoded encoded = Encode(*key, c.input, c.start);
        // Compared for failing rows too: the distances found before the byte that fails must
        // already be in the sink.
        EXPECT_EQ(encoded.output, c.output);
        if (c.errorPart == nullptr) {
            EXPECT_EQ(encoded.error, std::nullopt);
        } else {
            // Ends the test here if no error came, because the next line dereferences it.
            ASSERT_TRUE(encoded.error.has_value());
            EXPECT_NE(encoded.error->find(c.errorPart), std::string::npos) << *encoded.error;
        }
    }
}

TEST(EngineEncoder, FastScanMatchesTheStepByStepScan) {
    std::mt19937 rng(20240601);
    // Small lengths, the neighbours of 64, and the full key size, which is the longest key
    // allowed.
    const std::int32_t lengths[] = {1, 8, 63, 64, 65, 300, 4099, KeySize};
    const int alphabets[] = {2, 16, 256};
    for (const std::int32_t length : lengths) {
        for (const int alphabet : alphabets) {
            const auto key = RandomKey(length, alphabet, rng);
            // Starts before the key, at both of its ends, in its middle and past it. At length 1
            // some of them coincide, which only repeats a case.
            const std::int32_t starts[] = {
                -length - 3, -1, 0, 1, length / 2, length - 1, length, length + 1, length + 1000};
            for (const std::int32_t start : starts) {
                // The second input also asks for a value the key never holds.
                for (const int inputAlphabet : {alphabet, alphabet + 1}) {
                    SCOPED_TRACE(testing::Message()
                                 << "L " << length << ", alphabet " << alphabet << ", start "
                                 << start << ", input alphabet " << inputAlphabet);
                    // The cap matters for alphabet 256: a drawn 256 would be cast to 0 and make
                    // that value twice as likely. There both passes draw from 0 to 255.
                    const auto input = RandomBytes(length == KeySize ? 3000 : 600,
                                                   std::min(inputAlphabet, 256), rng);
                    const ReferenceResult expected = ReferenceEncode(*key, input, start);
                    const Encoded actual = Encode(*key, input, start);
                    ASSERT_EQ(actual.output, expected.output);
                    // Makes the dereference of actual.error below valid whenever the reference
                    // failed.
                    ASSERT_EQ(actual.error.has_value(), expected.failedAt.has_value());
                    if (expected.failedAt) {
                        // The colon closes the number, so an expected offset 1 does not match a
                        // message about offset 12.
                        EXPECT_NE(actual.error->find("at offset " +
                                                     std::to_string(*expected.failedAt) + ":"),
                                  std::string::npos)
                            << *actual.error;
                    }
                }
            }
        }
    }
}
