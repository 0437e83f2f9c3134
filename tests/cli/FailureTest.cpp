#include "tests/cli/CliHarness.h"
#include <functional>
#include <sys/stat.h>

namespace {

struct FailureCase {
    const char* name;
    std::vector<std::string> args; // the output is always "out", given last
    std::string namedFile;         // the file the one line of the message names
    std::function<void(CliTest&)> fixture;
};

class FailureTest : public CliTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    void Prepare() {
        WriteKey("k", ExampleKey());
        Write("in", Bytes({80, 30, 40}));
        if (GetParam().fixture)
            GetParam().fixture(*this);
    }
    std::vector<std::string> ArgsWith(std::vector<std::string> extra) const {
        std::vector<std::string> args = GetParam().args;
        args.insert(args.begin() + 1, extra.begin(), extra.end());
        args.push_back("out");
        return args;
    }
    void ExpectOneLineNaming(const CliResult& result) const {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(LineCount(result.err), 1u) << result.err;
        EXPECT_EQ(result.err.rfind("zandrel-cli: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(GetParam().namedFile), std::string::npos) << result.err;
    }
};

// A failed operation leaves no output behind, not even what it had written
// before the failure.
TEST_P(FailureTest, ExitsOneNoOutput) {
    Prepare();
    std::vector<std::string> before = Entries();

    CliResult result = Run(ArgsWith({}));

    ExpectOneLineNaming(result);
    EXPECT_FALSE(Exists("out"));
    EXPECT_EQ(Entries(), before);
}

// Leave to replace the output does not let a failure destroy the old one.
TEST_P(FailureTest, ForceKeepsOldOutput) {
    Prepare();
    Write("out", "old output");
    std::vector<std::string> before = Entries();

    CliResult result = Run(ArgsWith({"--force"}));

    ExpectOneLineNaming(result);
    EXPECT_EQ(Read("out"), "old output");
    EXPECT_EQ(Entries(), before);
}

std::string KeyFileBytes(std::int32_t length, const std::string& keyBytes) {
    std::string file(4, '\0');
    for (int i = 0; i < 4; ++i)
        file[i] = static_cast<char>(static_cast<std::uint32_t>(length) >> (8 * i));
    return file + keyBytes;
}

const FailureCase Failures[] = {
    {"MissingInput", {"encrypt", "-k", "k", "missing"}, "missing", nullptr},
    {"InputIsAFolder",
     {"decrypt", "-k", "k", "folder"},
     "folder",
     [](CliTest& t) { ::mkdir(t.PathOf("folder").c_str(), 0755); }},
    // A device may never end; it is refused before it is opened.
    {"InputIsADevice", {"encrypt", "-k", "k", "/dev/zero"}, "/dev/zero", nullptr},
    {"MissingKey", {"encrypt", "-k", "missing.key", "in"}, "missing.key", nullptr},
    {"KeyShorterThanItsLength",
     {"encrypt", "-k", "bad.key", "in"},
     "bad.key",
     [](CliTest& t) { t.Write("bad.key", KeyFileBytes(10, "abc")); }},
    {"KeyLengthNegative",
     {"decrypt", "-k", "bad.key", "in"},
     "bad.key",
     [](CliTest& t) { t.Write("bad.key", KeyFileBytes(-1, "abc")); }},
    {"KeyLengthAboveKeySize",
     {"encrypt", "-k", "bad.key", "in"},
     "bad.key",
     [](CliTest& t) { t.Write("bad.key", KeyFileBytes(231073, "abc")); }},
    {"KeyFileOfTwoBytes",
     {"encrypt", "-k", "bad.key", "in"},
     "bad.key",
     [](CliTest& t) { t.Write("bad.key", "\x08"); }},
    // 80 is met at the last key position; the scan after it cannot reach
    // position 0, where the only 10 is. The first number was written already.
    {"ByteTheKeyCannotReach",
     {"encrypt", "-k", "k", "-s", "6", "unreachable"},
     "unreachable",
     [](CliTest& t) {
         t.Write("unreachable", Bytes({80, 10}));
     }},
    {"EmptyKeyCannotEncrypt",
     {"encrypt", "-k", "empty.key", "in"},
     "in",
     [](CliTest& t) { t.Write("empty.key", KeyFileBytes(0, "")); }},
    {"PictureIsNoCipherText",
     {"decrypt", "-k", "k", "picture.png"},
     "picture.png",
     [](CliTest& t) { t.Write("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); }},
    {"EmptyFileIsNoCipherText",
     {"decrypt", "-k", "k", "empty"},
     "empty",
     [](CliTest& t) { t.Write("empty", ""); }},
    // One token and no space: not even a header of a cipher text.
    {"SpacelessIsNoCipherText",
     {"decrypt", "-k", "k", "same"},
     "same",
     [](CliTest& t) { t.Write("same", "same\n"); }},
    // 1 leads to position 7; 9 then lies beyond the key's end.
    {"NumberOutsideTheKey",
     {"decrypt", "-k", "k", "cipher"},
     "cipher",
     [](CliTest& t) { t.Write("cipher", "6 1 9 "); }},
};

INSTANTIATE_TEST_SUITE_P(, FailureTest, ::testing::ValuesIn(Failures),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace

namespace {

// A name with a line break or an escape sequence would split the one line or act
// on the terminal: every message shows it quoted as a shell would take it, and a
// plain name as it is.
TEST_F(CliTest, NamesWithControlCharactersAreQuotedInMessages) {
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));
    Write("old\x1b[2J", "old");
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"encrypt", "-k", "k", "no\nsuch", "out"}, "'no'$'\\n''such': No such file or directory"},
        {{"encrypt", "-k", "no\tkey", "in", "out"}, "'no'$'\\t''key': No such file or directory"},
        {{"encrypt", "-k", "k", "in", "old\x1b[2J"},
         "'old'$'\\033''[2J': already exists (use --force to replace it)"},
        {{"encrypt", "-k", "k", "in", "gone/\r"}, "'gone/'$'\\r': No such file or directory"},
        {{"keygen", "a", "b\nc"},
         "keygen takes one KEYFILE, not also 'b'$'\\n''c'\nTry 'zandrel-cli --help' for more "
         "information."},
        {{"encrypt", "-k", "k", "no such"}, "no such: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CliResult result = Run(c.args);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.err, "zandrel-cli: " + c.line + "\n");
    }

    // The progress line names the input too.
    Write("in\x1b]0;title\a", Bytes({80, 30, 40}));
    CliRun progress({"encrypt", "-k", "k", "in\x1b]0;title\a", "out"});
    progress.standardErrorOnTerminal = true;
    const CliResult shown = Run(progress);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.err.find("\rencrypting 'in'$'\\033'']0;title'$'\\a' "), std::string::npos)
        << shown.err;
}

} // namespace
