/*
 * Checks the conversion of text to a 32-bit integer against a table of texts, where an empty
 * optional stands for a refusal, and the wording of the message for a refused text.
 */
#include "rules/StrToInt.h"
#include <gtest/gtest.h>

TEST(RulesStrToInt, AcceptedAndRejectedTexts) {
    // Decimal texts stop at the signed range, while hexadecimal ones may fill all 32 bits, so
    // $FFFFFFFF wraps to -1. The lowest value is written as -2147483647 - 1 because 2147483648
    // does not fit an int, and the minus is an operator applied after it.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"231001", 231001},
        {"007", 7},
        {"+5", 5},
        {"-5", -5},
        {"   42", 42},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$10", 16},
        {"x1f", 31},
        {"X1F", 31},
        {"0x1A", 26},
        {"0XfF", 255},
        {"0xabcdef", 0xabcdef}, // every letter digit, in both cases
        {"$ABCDEF", 0xABCDEF},
        {"$9876543", 0x9876543},
        {" $7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1}, // a 32-bit pattern
        {"0x80000000", -2147483647 - 1},
        {"$000000010", 16}, // leading zeros do not count against the width
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"42 ", std::nullopt}, // trailing space
        {"4 2", std::nullopt},
        {"\t42", std::nullopt},
        {"12a", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-$10", std::nullopt}, // hexadecimal takes no sign
        {"+0x10", std::nullopt},
        {"$-1", std::nullopt},
        {"$G", std::nullopt},
        {"$1:", std::nullopt}, // the bytes between the digits and the letters
        {"x@", std::nullopt},
        {"$`", std::nullopt},
        {"1e3", std::nullopt},
        {"１２", std::nullopt}, // full-width digits
    };
    // The quotes in the failure output tell the text of three spaces from the empty one.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TryStrToInt(text), value) << "'" << text << "'";
}

TEST(RulesStrToInt, MessageQuotesTheText) {
    EXPECT_EQ(InvalidIntegerMessage("12a"), "'12a' is not a valid integer value");
    EXPECT_EQ(InvalidIntegerMessage(""), "'' is not a valid integer value");
}
