// The decoder's parse of a window and its carry of an unfinished token, on their
// own, against the plain token rule.
#include "engine/internal/CipherTextParser.h"
#include "tests/support/ReferenceCipher.h"
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Parsed {
    std::vector<std::int32_t> values;
    std::vector<std::uint32_t> afters;
    std::optional<std::size_t> zeroAt;
};

// The parse by every way of reading plain numbers that this processor runs:
// each must give what the number by number one gives, which the callers check
// against the reference.
Parsed Parse(const std::string& text, bool header) {
    std::optional<Parsed> first;
    for (const ParseKernel kernel : ParseKernels) {
        if (!ParseKernelRuns(kernel))
            continue;
        ParsedTokens tokens;
        tokens.Reserve(text.size() + 1);
        ParseCipherTextWith(kernel, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                            header, tokens);
        Parsed parsed{{tokens.values.get(), tokens.values.get() + tokens.count}, {}, tokens.zeroAt};
        for (std::size_t k = 0; k < tokens.count; ++k)
            parsed.afters.push_back(static_cast<std::uint32_t>(tokens.After(k)));
        if (!first) {
            first = parsed;
            continue;
        }
        const auto name = "kernel " + std::to_string(static_cast<int>(kernel));
        EXPECT_EQ(parsed.values, first->values) << name;
        EXPECT_EQ(parsed.afters, first->afters) << name;
        EXPECT_EQ(parsed.zeroAt, first->zeroAt) << name;
    }
    return *first;
}

Parsed Expected(const std::string& text) {
    const ReferenceTokenList tokens =
        ReferenceTokens(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return {tokens.values, tokens.afters, tokens.zeroAt};
}

} // namespace

// Each text alone (the careful path, under 72 bytes) and between plain numbers
// (where the 64-byte classifier reads it): the same numbers and token ends.
TEST(EngineParser, TokensAndTheirNumbers) {
    const std::string cases[] = {
        "7: ",                      // ':' follows '9' and is no digit
        "7: 8 9:: 1 ",              // the same among plain numbers
        "4294967303 ",              // wraps modulo 2^32 to 7
        "99999999 123456789 ",      // eight digits, then nine: the careful way
        "-5 +6 x7 7x \n8 ",         // signs, letters, a line feed before a number
        "1  2 ",                    // an empty token is 0
        "3 4\n",                    // a last token with a line break
        "3 \r\n",                   // a line break an editor added: no number
        std::string("5 6\0 7 ", 7), // a byte 0 ends the text
        "12 34",                    // the last number without its space
    };
    std::string plain;
    for (int k = 0; k < 64; ++k)
        plain += std::to_string(k % 10) + " ";
    for (const std::string& text : cases)
        for (const std::string& whole : {text, plain + text + plain}) {
            SCOPED_TRACE("'" + whole + "'");
            const Parsed got = Parse(whole, false);
            const Parsed expected = Expected(whole);
            EXPECT_EQ(got.values, expected.values);
            EXPECT_EQ(got.afters, expected.afters);
            EXPECT_EQ(got.zeroAt, expected.zeroAt);
        }
    // Every byte value between two spaces, in both paths.
    for (int b = 1; b < 256; ++b) {
        if (b == ' ')
            continue;
        const std::string token = "7" + std::string(1, static_cast<char>(b)) + "3 ";
        for (const std::string& whole : {token, plain + token + plain})
            EXPECT_EQ(Parse(whole, false).values, Expected(whole).values) << "byte " << b;
    }
}

// Plain numbers of every length around the four digits that the parse reads for
// a whole stretch at once, empty tokens among them, wherever stretches fall.
TEST(EngineParser, PlainNumbersOfEveryLength) {
    std::mt19937 random(4);
    for (int text = 0; text < 300; ++text) {
        std::string whole;
        const std::size_t size = random() % 400;
        while (whole.size() < size) {
            const int digits = static_cast<int>(random() % (text % 3 == 0 ? 6 : 5));
            for (int k = 0; k < digits; ++k)
                whole += static_cast<char>('0' + random() % 10);
            whole += ' ';
        }
        SCOPED_TRACE("'" + whole + "'");
        const Parsed got = Parse(whole, false);
        const Parsed expected = Expected(whole);
        ASSERT_EQ(got.values, expected.values);
        ASSERT_EQ(got.afters, expected.afters);
    }
}

TEST(EngineParser, TheHeaderComesFirst) {
    ParsedTokens tokens;
    tokens.Reserve(16);
    const std::string text = "-12 3 ";
    ParseCipherText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), true, tokens);
    EXPECT_EQ(tokens.headerValue, -12);
    EXPECT_FALSE(tokens.headerAlone);
    ASSERT_EQ(tokens.count, 1u);
    EXPECT_EQ(tokens.values[0], 3);
    EXPECT_EQ(tokens.TokenStart(0), 4u);
    const std::string alone = "15";
    ParseCipherText(reinterpret_cast<const std::uint8_t*>(alone.data()), alone.size(), true,
                    tokens);
    EXPECT_TRUE(tokens.headerAlone);
}

// A token carried from one window to the next is kept short; whatever follows it,
// the short form converts as the whole token does.
TEST(EngineParser, ACarriedTokenConvertsAsTheWholeOne) {
    const std::string starts[] = {"",      "\n\t",          "-",     "+000",
                                  "00012", "-999999999999", "12x34", "\r\n-7"};
    const std::string rests[] = {"", "5", "9x", "-3", "\n", "0000000000000000001"};
    for (const std::string& start : starts) {
        const auto* begin = reinterpret_cast<const std::uint8_t*>(start.data());
        const std::vector<std::uint8_t> shortened = ShortTokenFor(begin, begin + start.size());
        EXPECT_LE(shortened.size(), 12u) << "'" << start << "'";
        const std::string carried(shortened.begin(), shortened.end());
        for (const std::string& rest : rests)
            EXPECT_EQ(ReferenceTokenValue(carried + rest), ReferenceTokenValue(start + rest))
                << "'" << start << "' then '" << rest << "'";
    }
}

// The parse keeps a read point per group of numbers only; every other token's
// end and the first token to reach a point are found again from the text, in
// both paths and across groups, up to a last token without its space.
TEST(EngineParser, ReadPointsAreFoundAgain) {
    std::string text;
    for (int k = 0; k < 3 * static_cast<int>(NumbersPerReadPoint) + 5; ++k)
        text +=
            (k % 17 == 3 ? "x" : "") + std::to_string(k * 37 % 1000) + (k % 29 == 5 ? "  " : " ");
    text += "12";
    const Parsed expected = Expected(text);
    ParsedTokens tokens;
    tokens.Reserve(text.size() + 1);
    ParseCipherText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false, tokens);
    ASSERT_EQ(tokens.count, expected.afters.size());
    const auto naive = [&](std::size_t from, std::size_t to, std::uint64_t threshold) {
        while (from < to && expected.afters[from] < threshold)
            ++from;
        return from;
    };
    const std::size_t n = tokens.count;
    const std::size_t ranges[][2] = {{0, n},  {1, 64},    {63, 65}, {64, 128},
                                     {70, n}, {n - 1, n}, {5, 5}};
    for (const auto& range : ranges)
        for (std::uint64_t threshold = 0; threshold <= text.size() + 1; ++threshold)
            ASSERT_EQ(tokens.FirstReaching(range[0], range[1], threshold),
                      naive(range[0], range[1], threshold))
                << "[" << range[0] << ", " << range[1] << ") reaching " << threshold;
}
