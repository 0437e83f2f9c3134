// The cut of a name at a byte limit, for characters of every UTF-8 length that
// the limit falls into at every byte, and for bytes that are not UTF-8.
#include "rules/Utf8Cut.h"
#include <gtest/gtest.h>
#include <string>

TEST(Utf8Cut, StepsBackToTheStartOfTheCharacterItWouldSplit) {
    const std::string characters[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80"};
    constexpr std::size_t Limit = 10;
    for (const std::string& character : characters)
        for (std::size_t before = Limit - character.size() + 1; before <= Limit; ++before) {
            // `before` plain bytes, then the character, which the limit cuts unless
            // it ends there.
            const std::string text = std::string(before, 'x') + character + "yz";
            const bool fits = before + character.size() <= Limit;
            const std::size_t expected = fits ? Limit : before;
            EXPECT_EQ(CutUtf8(text, Limit), text.substr(0, expected))
                << character.size() << "-byte character after " << before << " bytes";
        }
}

TEST(Utf8Cut, LeavesShortTextsAndCutsNonUtf8WhereItStands) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string cut;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"abc", 3, "abc"},
        {"abc", 5, "abc"},
        {"\xE4\xB8\xAD", 0, ""},
        {"\xE4\xB8\xAD", 1, ""},
        // Four continuation bytes are no character: no step back past three.
        {"ab\x80\x80\x80\x80\x80", 6, "ab\x80\x80\x80\x80"},
        {"\x80\x80\x80\x80\x80", 3, "\x80\x80\x80"},
        // A lead byte of four with three continuation bytes, cut after the first two.
        {"\xF0\x9F\x98\x80", 3, ""},
        // A lead byte and four continuation bytes: no character either.
        {"ab\xF0\x80\x80\x80\x80", 6, "ab\xF0\x80\x80\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutUtf8(c.text, c.limit), c.cut)
            << testing::PrintToString(c.text) << " at " << c.limit;
}

// Continuation bytes from the very start: the cut never steps before the text
// (the byte before it here is a plain one, which such a step would take for the
// start of a character).
TEST(Utf8Cut, NeverStepsBeforeTheText) {
    const std::string buffer = "A\x80\x80\x80";
    const std::string_view text = std::string_view(buffer).substr(1);
    for (std::size_t limit = 0; limit < text.size(); ++limit)
        EXPECT_EQ(CutUtf8(text, limit), text.substr(0, limit)) << limit;
}

// A text that fits is never looked past: the byte after it here is a continuation
// byte, which would make the cut step back into the text.
TEST(Utf8Cut, ATextThatFitsIsKeptWhole) {
    const std::string buffer = "ab\x80";
    const std::string_view text = std::string_view(buffer).substr(0, 2);
    EXPECT_EQ(CutUtf8(text, 2), "ab");
    EXPECT_EQ(CutUtf8(text, 3), "ab");
}
