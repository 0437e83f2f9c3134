/*
 * Encrypts bytes to text, decrypts the text with the same key and expects the input back.
 * Generated keys must manage this for every start number tried. Short random keys may be unable to
 * encode an input, so the reference encoder decides first whether the engine has to succeed or
 * throw.
 */
#include "engine/Cipher.h"
#include "engine/EngineError.h"
#include "engine/Limits.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ReferenceCipher.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::string EncryptToText(const KeyBuffer& key, const std::vector<std::uint8_t>& input,
                          std::int32_t startOffset) {
    StringOutput output;
    NullProgressSink progress;
    // The header goes first because the decoder takes the first number as its start position; it
    // must be the offset EncodeBytes starts from.
    WriteCipherHeader(output, startOffset);
    EncodeBytes(key, input, startOffset, output, progress);
    return output.text;
}

std::string DecryptText(const KeyBuffer& key, const std::string& text) {
    StringOutput output;
    NullProgressSink progress;
    DecodeCipherText(key, Bytes(text), output, progress);
    return output.text;
}

} // namespace

TEST(EngineRoundTrip, FullKeysGiveBackEveryByte) {
    std::mt19937 rng(1234);
    const std::int32_t startNumbers[] = {0, 1, 12345, 231000, StartNumberLimit, -1, -231071};
    for (const std::int32_t startNumber : startNumbers) {
        SCOPED_TRACE(startNumber);
        auto key = std::make_unique<KeyBuffer>();
        GenerateKey(*key, [&](std::uint8_t* d, std::size_t n) { std::generate_n(d, n, rng); });
        const auto input = RandomBytes(50000 + rng() % 1000, 256, rng);
        const std::int32_t offset = StartOffsetFor(startNumber);
        const std::string text = EncryptToText(*key, input, offset);
        EXPECT_EQ(text.substr(0, text.find(' ')), std::to_string(offset));
        EXPECT_EQ(DecryptText(*key, text), std::string(input.begin(), input.end()));
        // A line break an editor added afterwards changes nothing.
        EXPECT_EQ(DecryptText(*key, text + "\n"), std::string(input.begin(), input.end()));
    }
}

TEST(EngineRoundTrip, ShortKeysWhereverTheyCanEncode) {
    std::mt19937 rng(4321);
    int encoded = 0;
    for (int round = 0; round < 300; ++round) {
        const std::int32_t length = 1 + static_cast<std::int32_t>(rng() % 400);
        const auto key = RandomKey(length, 1 + static_cast<int>(rng() % 8), rng);
        const auto input = RandomBytes(rng() % 200, 1 + static_cast<int>(rng() % 8), rng);
        // Ranges from -length to length + 9, so some rounds start before the key or past its end.
        const auto start = static_cast<std::int32_t>(rng() % (2 * length + 10)) - length;
        SCOPED_TRACE(testing::Message() << "round " << round);
        // A byte can be in the key and still fail, because past the end the search goes on at the
        // distance itself, not at 0. With length 10 and position 4 it tries 4 to 9, then distance
        // 7 lands on 7, and positions 0 to 3 are never reached.
        if (ReferenceEncode(*key, input, start).failedAt) {
            EXPECT_THROW(EncryptToText(*key, input, start), EngineError);
            continue;
        }
        ++encoded;
        const std::string text = EncryptToText(*key, input, start);
        EXPECT_EQ(DecryptText(*key, text), std::string(input.begin(), input.end()));
    }
    EXPECT_GT(encoded, 30); // the round trips were not all skipped
}
