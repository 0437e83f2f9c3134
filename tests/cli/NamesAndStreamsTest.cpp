// What must behave alike on every system: names in any script, bytes through pipes
// unchanged, no output replaced without --force, and keys that cannot be read.
#include "tests/cli/CliHarness.h"

namespace {

// Bytes that text-mode streams would change: ^Z ends a text stream on Windows, CR
// LF pairs shrink to LF, a lone LF grows to CR LF.
std::string BytesTextModeWouldChange() {
    return Bytes({'a', 0x1A, 'b', '\r', '\n', '\n', '\r', 0x1A, 0x00, 0xFF, '\r', '\r', '\n'});
}

} // namespace

TEST_F(CliTest, RoundTripsFilesWithChineseAndSpacesInTheirNames) {
    const std::string original = RandomBytes(5000, 7) + BytesTextModeWouldChange();
    Write("报告 2024.pdf", original);
    ASSERT_EQ(Run({"keygen", "我的 钥匙.key"}).exitCode, 0);
    const CliResult encrypted =
        Run({"encrypt", "-k", "我的 钥匙.key", "报告 2024.pdf", "密文 甲.txt"});
    ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
    const CliResult decrypted =
        Run({"decrypt", "-k", "我的 钥匙.key", "密文 甲.txt", "还原 乙.pdf"});
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
    EXPECT_TRUE(Read("还原 乙.pdf") == original);
    // Nothing else in the folder: no temporary file, no name mangled on the way.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"密文 甲.txt", "我的 钥匙.key", "报告 2024.pdf",
                                                   "还原 乙.pdf"}));
}

// Standard input and output carry bytes, not text: the cipher text of a pipe is the
// cipher text of the same bytes in a file, and decrypting through pipes gives the
// bytes back exactly.
TEST_F(CliTest, PipesCarryControlBytesUnchanged) {
    ASSERT_EQ(Run({"keygen", "k"}).exitCode, 0);
    const std::string input = BytesTextModeWouldChange() + RandomBytes(3000, 11);
    Write("in", input);
    ASSERT_EQ(Run({"encrypt", "-k", "k", "-s", "3", "in", "from-file"}).exitCode, 0);

    const CliResult encrypted = Run(CliRun({"encrypt", "-k", "k", "-s", "3", "-", "-"}, input));
    ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, Read("from-file"));
    const CliResult decrypted = Run(CliRun({"decrypt", "-k", "k", "-", "-"}, encrypted.out));
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out.size(), input.size());
    EXPECT_TRUE(decrypted.out == input);
}

TEST_F(CliTest, NothingIsReplacedWithoutForce) {
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));
    Write("输出 文件.txt", "old");
    const CliResult refused = Run({"encrypt", "-k", "k", "-s", "6", "in", "输出 文件.txt"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "zandrel-cli: 输出 文件.txt: already exists (use --force to replace it)\n");
    EXPECT_EQ(Read("输出 文件.txt"), "old");
    const CliResult keygen = Run({"keygen", "k"});
    EXPECT_EQ(keygen.exitCode, 1);
    EXPECT_EQ(Read("k").size(), 4 + ExampleKey().size());

    const CliResult forced =
        Run({"encrypt", "-k", "k", "-s", "6", "--force", "in", "输出 文件.txt"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(Read("输出 文件.txt"), "6 1 2 0 ");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"in", "k", "输出 文件.txt"}));
}

TEST_F(CliTest, AKeyThatCannotBeReadFailsNamingIt) {
    Write("in", Bytes({80, 30, 40}));
    CreateFolder("文件夹");
    const struct {
        const char* key;
        const char* complaint;
    } cases[] = {
        {"没有 钥匙.key", "zandrel-cli: 没有 钥匙.key: No such file or directory\n"},
        {"文件夹", "zandrel-cli: 文件夹: is a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const CliResult result = Run({"encrypt", "-k", c.key, "in", "out"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.complaint);
        EXPECT_FALSE(Exists("out"));
    }
}

// Started with standard output closed, the tool must say so, rather than take the
// first file it opens for its standard output.
TEST_F(CliTest, AClosedStandardOutputIsReportedAsClosed) {
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));
    CliRun run({"encrypt", "-k", "k", "-s", "6", "in", "-"});
    run.standardOutputClosed = true;
    const CliResult result = Run(run);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "zandrel-cli: standard output: is closed\n");
    EXPECT_EQ(Read("in"), Bytes({80, 30, 40}));

    CliRun help({"--help"});
    help.standardOutputClosed = true;
    const CliResult helped = Run(help);
    EXPECT_EQ(helped.exitCode, 1);
    EXPECT_EQ(helped.err, "zandrel-cli: standard output: is closed\n");
}
