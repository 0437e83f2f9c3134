/*
 * Checks number parsing, number writing and path cutting against tables of literal inputs and
 * results. The EXPECT macros record a mismatch and let the loop go on, so one run reports every
 * bad row. Rejected input is tested by catching EConvertError and comparing its whole message.
 */
#include "platform/SysUtils.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

// Readable failures for QString comparisons.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

TEST(SysUtils, StrToIntAcceptsTheFieldsNumbers) {
    // 0x80000000 is read as a 32-bit pattern and gives INT_MIN, while the same number in decimal,
    // 2147483648, is rejected below.
    const std::pair<QString, int> cases[] = {
        {"0", 0},     {"231001", 231001},      {"  -42", -42},          {"+7", 7},
        {"$FF", 255}, {"0x80000000", INT_MIN}, {"2147483647", INT_MAX},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(StrToInt(text), value) << text.toStdString();
}

TEST(SysUtils, StrToIntRaisesConvertErrorWithTheFieldsText) {
    // Leading spaces are accepted above, trailing ones are not.
    const QString cases[] = {"abc", "", "12 ", "2147483648", "一二三", "1\u00a0"};
    for (const QString& text : cases) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message, "'" + text + "' is not a valid integer value");
        }
    }
}

TEST(SysUtils, IntToStrWritesDecimal) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-231001), "-231001");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}

TEST(SysUtils, ExtractFilePathCutsAfterTheLastSeparator) {
    const std::pair<QString, QString> cases[] = {
        {"/home/u/a.key", "/home/u/"},
        {"C:\\k\\a.key", "C:\\k\\"},
        {"C:a.key", "C:"},
        {"/x\\y/z", "/x\\y/"},
        {"a.key", ""},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& [path, directory] : cases)
        EXPECT_EQ(ExtractFilePath(path), directory) << path.toStdString();
}

} // namespace
