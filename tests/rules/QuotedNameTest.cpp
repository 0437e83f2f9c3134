#include "rules/QuotedName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct QuoteCase {
    std::string name;
    std::string shown;
};

TEST(QuotedName, QuotesOnlyWhatATerminalWouldActOn) {
    const QuoteCase cases[] = {
        // Plain names in any script, spaces and quotes included, stay as they are.
        {"data.txt", "data.txt"},
        {"输出 文件.txt", "输出 文件.txt"},
        {"it's here", "it's here"},
        {"", ""},
        {"\xF0\x9F\x94\x91.key", "\xF0\x9F\x94\x91.key"}, // a 4-byte character
        // Control characters, alone and in runs, at either end.
        {"a\nb", "'a'$'\\n''b'"},
        {"a\n\tb", "'a'$'\\n\\t''b'"},
        {"\n", "$'\\n'"},
        {"\x1b[31mred", "$'\\033''[31mred'"},
        {"end\r", "'end'$'\\r'"},
        {"del\x7f", "'del'$'\\177'"},
        {"\a\b\v\f", "$'\\a\\b\\v\\f'"},
        // A C1 control written as UTF-8 (U+009B, a terminal's CSI) is escaped byte by byte.
        {"x\u009b1m", "'x'$'\\302\\233''1m'"},
        // A quote inside a quoted name leaves the quote and comes back.
        {"it's\n", "'it'\\''s'$'\\n'"},
        // Bytes that are not UTF-8: stray, overlong, a surrogate, cut off, too large.
        {"a\xFF", "'a'$'\\377'"},
        {"\xC0\xAF", "$'\\300\\257'"},
        {"\xED\xA0\x80", "$'\\355\\240\\200'"},
        {"name\xE4\xB8", "'name'$'\\344\\270'"},
        {"\xF4\x90\x80\x80", "$'\\364\\220\\200\\200'"},
        {"nul\0in"s, "'nul'$'\\000''in'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuotedName(c.name), c.shown) << c.name;
        // What comes out is plain, and shown as it is.
        EXPECT_EQ(QuotedName(c.shown), c.shown) << c.shown;
    }
}

} // namespace
