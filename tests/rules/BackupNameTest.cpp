#include "rules/BackupName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct BackupCase {
    std::string path;
    std::string expected;
};

TEST(BackupName, TakesTheLastComponentWithoutItsExtension) {
    const BackupCase cases[] = {
        {"data.txt", "data.BAK"},
        {"/x/a.b.key", "a.b.BAK"},
        {"key", "key.BAK"},
        {".key", ".BAK"},
        {"C:\\k\\a.key", "a.BAK"},
        {"/home/u\\mixed/dir\\f.txt", "f.BAK"},
        {"dir.d/plain", "plain.BAK"}, // a dot in a folder name is no extension
        {"/x/dir/", ".BAK"},
        {"/x/名字.txt", "名字.BAK"},
        {"", ".BAK"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupName(c.path), c.expected) << c.path;
}

TEST(BackupName, KeepsAtMost255BytesSplittingNoCharacter) {
    const std::string ascii(300, 'a');
    EXPECT_EQ(BackupName("/d/" + ascii + ".txt"), std::string(255, 'a') + ".BAK");
    EXPECT_EQ(BackupName(std::string(255, 'b')), std::string(255, 'b') + ".BAK");

    // "名" is three bytes. With one ASCII byte first, the characters end at byte
    // 1 + 3k, so byte 255 falls inside one and the cut must step back to 253.
    std::string chinese = "x";
    for (int i = 0; i < 100; ++i)
        chinese += "名";
    const std::string backup = BackupName(chinese + ".key");
    const std::string name = backup.substr(0, backup.size() - 4);
    EXPECT_EQ(backup.substr(backup.size() - 4), ".BAK");
    EXPECT_EQ(name.size(), 253u);
    EXPECT_EQ(name, chinese.substr(0, 253));

    // Two-byte characters (U+00E9) after one ASCII byte end at odd positions:
    // byte 255 starts a character, so all 255 bytes stay.
    std::string accents = "x";
    for (int i = 0; i < 150; ++i)
        accents += "\xC3\xA9";
    EXPECT_EQ(BackupName(accents).size(), 255u + 4);
}

TEST(BackupName, CutsBytesThatAreNotUtf8WhereTheyStand) {
    // A run of stray continuation bytes is not a character to protect.
    const std::string junk(300, '\x80');
    EXPECT_EQ(BackupName(junk), std::string(255, '\x80') + ".BAK");
}

} // namespace
