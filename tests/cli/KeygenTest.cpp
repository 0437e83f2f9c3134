/*
 * Runs the keygen command and checks its exit code, its messages and what it leaves in the test
 * folder, for a new name, a taken one and a missing folder.
 */
#include "tests/cli/CliHarness.h"
#include <sys/stat.h>

namespace {

TEST_F(CliTest, KeygenWritesAFullOwnerOnlyKey) {
    CliResult first = Run({"keygen", "a.key"});
    CliResult second = Run({"keygen", "b.key"});

    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(first.out + first.err, "");
    std::string key = Read("a.key");
    // Four bytes of length, low byte first, then the key itself: A0 86 03 00 is 0x000386A0 =
    // 231072, and 4 + 231072 = 231076.
    ASSERT_EQ(key.size(), 231076u);
    EXPECT_EQ(key.substr(0, 4), Bytes({0xA0, 0x86, 0x03, 0x00}));
    EXPECT_EQ(ModeOf("a.key"), 0600u);
    EXPECT_NE(Read("b.key"), key); // random bytes, not the clock
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a.key", "b.key"}));
}

TEST_F(CliTest, KeygenReplacesAKeyOnlyWithForce) {
    Write("my.key", "precious");
    // Wider than 0600 on purpose: if --force kept the old file's mode, the mode check at the end
    // would fail.
    ASSERT_EQ(::chmod(PathOf("my.key").c_str(), 0644), 0);

    CliResult refused = Run({"keygen", "my.key"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(LineCount(refused.err), 1u) << refused.err;
    EXPECT_NE(refused.err.find("my.key"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(Read("my.key"), "precious");

    CliResult replaced = Run({"keygen", "--force", "my.key"});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(Read("my.key").size(), 231076u);
    EXPECT_EQ(ModeOf("my.key"), 0600u); // a key stays a secret, whatever the old mode
    EXPECT_EQ(Entries(), (std::vector<std::string>{"my.key"}));
}

TEST_F(CliTest, KeygenIntoAMissingFolderFailsNamingTheFile) {
    CliResult result = Run({"keygen", "no/such/folder/k.key"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("no/such/folder/k.key"), std::string::npos) << result.err;
    // The missing folders are not created on the way, and no partial key stays behind.
    EXPECT_TRUE(Entries().empty());
}

} // namespace
