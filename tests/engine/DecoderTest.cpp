/*
 * Runs the decoder over hand-written and random cipher texts, and checks both the bytes it hands
 * over and the error it ends with. Decode gathers one run into a Decoded, so a text that fails
 * halfway is still compared for the output before the failure. Single tokens are converted first,
 * then whole texts are held against a table, and last random texts against ReferenceDecode, which
 * also says where a failure belongs.
 */
#include "engine/Cipher.h"
#include "engine/EngineError.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ReferenceCipher.h"
#include <gtest/gtest.h>
#include <optional>

namespace {

struct Decoded {
    std::string output;
    std::optional<std::string> error;
};

// Turns an EngineError into a result that a table row can describe. Any other exception passes
// through and fails the calling test.
Decoded Decode(const KeyBuffer& key, const std::string& text) {
    StringOutput output;
    NullProgressSink progress;
    Decoded result;
    const auto bytes = Bytes(text);
    try {
        DecodeCipherText(key, bytes, output, progress);
    } catch (const EngineError& error) {
        result.error = error.what();
    }
    // Stands after the try block so that it runs on both paths: "7 0  " decodes 80 and then fails,
    // and that 80 must be kept beside the error.
    result.output = output.text;
    return result;
}

// Builds strings that may hold byte 0. A plain literal turned into a std::string would end at its
// first zero byte.
std::string Chars(std::initializer_list<int> bytes) {
    std::string text;
    for (const int b : bytes)
        text += static_cast<char>(b);
    return text;
}

} // namespace

// Leading tabs and line breaks are skipped, then one sign may follow, then digits count up to the
// first other byte. With no digit at that place the value is 0, as in "x7" or "--7". Large numbers
// keep their low 32 bits: 4294967303 - 4294967296 = 7.
TEST(EngineDecoder, TokenValues) {
    const std::pair<std::string, std::int32_t> cases[] = {
        {"0", 0},
        {"7", 7},
        {"+7", 7},
        {"-7", -7},
        {"7x", 7},
        {"x7", 0},
        {"-", 0},
        {"", 0},
        {"\n7", 7},
        {"\t\r\n\v\f-12", -12},
        {"12\r\n34", 12},
        {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1}, // wraps modulo 2^32
        {"4294967296", 0},
        {"4294967303", 7},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999", 1661992959},
        {"--7", 0},
        {" 7", 0}, // a space cannot start a token: it would have ended the one before
    };
    for (const auto& [token, value] : cases) {
        // The empty token gives an empty vector, whose data() may be null, so the conversion has
        // to compare begin with end before it reads.
        const auto bytes = Bytes(token);
        EXPECT_EQ(CipherTokenValue(bytes.data(), bytes.data() + bytes.size()), value)
            << "token '" << token << "'";
    }
}

// The header sets position p, and each number n leads to p + n, or to n itself if the sum exceeds
// the key length L. The next p is one past the byte found. In "6 1 2 0 " with L = 8: 6 + 1 = 7
// gives 80, then 8 + 2 = 10 is past 8, so position 2 gives 30, then 3 + 0 gives 40. A sum of
// exactly L fails, as in "3 5 ".
TEST(EngineDecoder, ExamplesAndEdgeCases) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> key;
        std::string text;
        std::string output;
        const char* errorPart; // nullptr: no failure
    };
    const std::vector<std::uint8_t> example = {10, 20, 30, 40, 50, 60, 70, 80};
    const Case cases[] = {
        {"worked example", example, "6 1 2 0 ", Chars({80, 30, 40}), nullptr},
        {"position L passed over", example, "5 4 ", Chars({50}), nullptr},
        {"header alone", example, "6 ", "", nullptr},
        {"header alone without its space", example, "6", "", "not a cipher text"},
        {"a line without any space", example, "same\n", "", "not a cipher text"},
        {"header alone, empty key", {}, "0 ", "", nullptr},
        {"empty cipher text", example, "", "", "not a cipher text"},
        {"two spaces: an empty token counts as 0", example, "2  ", Chars({30}), nullptr},
        {"empty token at position L", example, "7 0  ", Chars({80}), "offset 4: the number 0"},
        {"byte 0 after a number", example, "6 1 " + Chars({0}) + "0 ", Chars({80}),
         "cipher text offset 4: byte 0 inside a number"},
        {"byte 0 inside the header", example, "6" + Chars({0}) + " 1 ", "",
         "cipher text offset 1: byte 0"},
        {"line break inside a token", example, "0 12\r\n34 ", "", "the number 12 leads"},
        {"line feed before a number", example, "0 \n7 ", Chars({80}), nullptr},
        {"signs and letters", example, "0 +1 3x x7 - ", Chars({20, 60, 70, 80}), nullptr},
        {"distance of L at 0", example, "0 8 ", "", "outside the key of 8 bytes"},
        {"past the end the position is the number", example, "3 6 ", Chars({70}), nullptr},
        {"position L fails", example, "3 5 ", "", "leads to key position 8"},
        {"negative header brought back", example, "-5 7 ", Chars({30}), nullptr},
        {"negative header, negative position", example, "-5 2 ", "", "key position -3"},
        {"negative distance", example, "6 -7 ", "", "key position -1"},
        {"empty key", {}, "0 0 ", "", "outside the key of 0 bytes"},
        {"long number wraps", example, "0 4294967298 ", Chars({30}), nullptr},
        {"last number without its space", example, "6 1 2", Chars({80, 30}), nullptr},
        {"last token without its space, no digit", example, "7 x", Chars({80}), nullptr},
        {"line break an editor appended", example, "6 1 2 \n", Chars({80, 30}), nullptr},
        {"CR LF appended", example, "6 1 2 \r\n", Chars({80, 30}), nullptr},
        {"white space with byte 0 at the end", example, "6 1 \n" + Chars({0}), Chars({80}),
         "offset 5: byte 0"},
        {"a picture", example, "\x89PNG\r\n\x1a\n" + Chars({0, 0, 0}), "", "offset 8: byte 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto key = MakeKey(c.key);
        const Decoded decoded = Decode(*key, c.text);
        EXPECT_EQ(decoded.output, c.output);
        if (c.errorPart == nullptr) {
            EXPECT_EQ(decoded.error, std::nullopt);
        } else {
            // Must be an ASSERT: the next line dereferences the error.
            ASSERT_TRUE(decoded.error.has_value());
            EXPECT_NE(decoded.error->find(c.errorPart), std::string::npos) << *decoded.error;
        }
    }
}

// Cipher texts of every kind of token, long enough that most tokens are parsed by
// the fast path and the last ones by the careful one, against the plain decoder.
TEST(EngineDecoder, MatchesTheStepByStepDecoder) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 rng(99);
    const std::vector<std::string> odd = {"",           "+3",
                                          "-2",         "\n5",
                                          "\r\n",       "7x",
                                          "x7",         "-",
                                          "12\r\n34",   "0000000003",
                                          "999999999",  "1000000000",
                                          "4294967297", "123456789012345678901"};
    for (int round = 0; round < 400; ++round) {
        // Each length gets 80 of the 400 rounds. With length 0 every number that is reached must
        // fail.
        const std::int32_t length = std::vector<std::int32_t>{0, 1, 8, 300, 5000}[round % 5];
        const auto key = RandomKey(length, 256, rng);
        // Headers run from -10 to length + 9, so they start before, inside and beyond the key. The
        // cast comes before the subtraction because an unsigned 3 - 10 would wrap to a huge
        // number.
        std::string text = std::to_string(static_cast<int>(rng() % (length + 20)) - 10) + " ";
        const int tokens = static_cast<int>(rng() % 120);
        for (int t = 0; t < tokens; ++t) {
            const unsigned kind = rng() % 100;
            // Of 100 draws, 80 give a plain number from 0 to length + 1, 19 an odd token and one a
            // byte 0. The modulus is at least 2, so an empty key causes no division by zero.
            if (kind < 80)
                text += std::to_string(rng() % (length + 2));
            else if (kind < 99)
                text += odd[rng() % odd.size()];
            else
                text += Chars({0});
            text += ' ';
        }
        switch (rng() % 4) {
        case 0:
            // With no tokens this removes the space of the header, which leaves a text that has no
            // space at all.
            text.pop_back();
            break; // last token without its space
        case 1:
            text += "\n";
            break;
        default:
            break;
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", L " << length);
        const ReferenceResult expected = ReferenceDecode(*key, text);
        const Decoded actual = Decode(*key, text);
        ASSERT_EQ(actual.output, expected.output);
        // Once both sides agree on whether there was a failure, a set failedAt guarantees that
        // actual.error can be dereferenced below.
        ASSERT_EQ(actual.error.has_value(), expected.failedAt.has_value());
        if (expected.failedAt) {
            EXPECT_NE(actual.error->find(ReferenceFailureMark(expected)), std::string::npos)
                << *actual.error;
        }
    }
}
