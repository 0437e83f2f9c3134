// zandrel-cli and the disk's own failures: the order in which a key or a replacing
// output reaches the disk (data synced before it takes its name, the folder after),
// a sync that fails, and an input whose every read fails.
#include "tests/faults/CallLog.h"
#include "tests/faults/ChildProcess.h"
#include "tests/faults/CliChild.h"
#include "tests/faults/FaultFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace fs = std::filesystem;

namespace {

const std::string Earlier = "the earlier file, which must survive\n";

enum class Command { NewKey, ReplacedKey, ReplacingEncrypt };

struct DurabilityCase {
    const char* name;
    Command command;
    bool namedStaging; // where unnamed temporary files are not to be had
};

void PrintTo(const DurabilityCase& row, std::ostream* out) {
    *out << row.name;
}

// A key, an input, and the file the command writes (`target`), which holds the
// earlier file unless the command makes a new key.
struct DiskFiles {
    explicit DiskFiles(Command what) : command(what) {
        WriteNewKeyFile(key);
        WriteFile(input, RandomBytes(100 * 1000, 7));
        if (command != Command::NewKey)
            WriteFile(Target(), Earlier);
    }
    const std::string& Target() const {
        return command == Command::ReplacingEncrypt ? output : newKey;
    }
    std::vector<std::string> Arguments() const {
        if (command == Command::ReplacingEncrypt)
            return {"encrypt", "--quiet", "--force", "-s", "12", "-k", key, input, output};
        if (command == Command::ReplacedKey)
            return {"keygen", "--force", newKey};
        return {"keygen", newKey};
    }
    std::vector<std::string> Environment(bool namedStaging, const std::string& failing) const {
        std::vector<std::string> environment = FaultEnvironment("");
        environment.push_back("ZANDREL_FAULT_LOG=" + log);
        if (namedStaging)
            environment.push_back("ZANDREL_FAULT_NO_TMPFILE=1");
        if (!failing.empty())
            environment.push_back("ZANDREL_FAULT_FAIL=" + failing);
        return environment;
    }
    void ExpectNoTemporary() const {
        for (const auto& entry : fs::directory_iterator(folder.Root()))
            EXPECT_EQ(entry.path().filename().string().find(".zandrel-tmp."), std::string::npos)
                << "left behind: " << entry.path();
    }

    Command command;
    ScratchFolder folder;
    ScratchFolder logFolder; // apart, so that the log is no file of the folder synced
    std::string key = folder.Path("k.key");
    std::string newKey = folder.Path("new.key");
    std::string input = folder.Path("in.bin");
    std::string output = folder.Path("out.txt");
    std::string log = logFolder.Path("calls.log");
};

class CliSync : public testing::TestWithParam<DurabilityCase> {};

// A crash right after the command must find the earlier file or the whole new one
// under the name, never an empty or half-written one.
TEST_P(CliSync, DataThenNameThenFolder) {
    const DurabilityCase& row = GetParam();
    DiskFiles files(row.command);
    ChildOptions options;
    options.environment = files.Environment(row.namedStaging, "");
    const ChildResult result = Cli(files.Arguments(), options);
    ASSERT_TRUE(result.exited && result.exitCode == 0) << result.Describe();
    ASSERT_NE(ReadFile(files.Target()), Earlier);
    EXPECT_EQ(CheckSyncedIntoPlace(ReadCallLog(files.log), files.Target()), "");
}

// The sync of the new file, or the call that gives it its name, fails (EIO):
// reported, and the earlier file is still there, whole, with nothing beside it (a
// new key is not there at all).
TEST_P(CliSync, FailureKeepsEarlierFile) {
    const DurabilityCase& row = GetParam();
    for (const char* call : {"sync", "name"}) {
        SCOPED_TRACE(call);
        DiskFiles files(row.command);
        const std::string prefix =
            std::string(call) == "sync" ? files.folder.Root() + "/" : files.Target();
        ChildOptions options;
        options.environment = files.Environment(row.namedStaging, call + (":" + prefix));
        const ChildResult result = Cli(files.Arguments(), options);
        EXPECT_TRUE(result.exited && result.exitCode == 1) << result.Describe();
        EXPECT_NE(result.errors.find(files.Target()), std::string::npos) << result.Describe();
        EXPECT_NE(result.errors.find("Input/output error"), std::string::npos) << result.Describe();
        const std::vector<LoggedCall> log = ReadCallLog(files.log);
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const LoggedCall& logged) {
            return logged.kind == "failed";
        })) << "the call was never tried";
        if (row.command == Command::NewKey)
            EXPECT_FALSE(fs::exists(files.Target()));
        else
            EXPECT_EQ(ReadFile(files.Target()), Earlier);
        files.ExpectNoTemporary();
    }
}

INSTANTIATE_TEST_SUITE_P(
    , CliSync,
    testing::Values(DurabilityCase{"NewKey", Command::NewKey, false},
                    DurabilityCase{"NewKeyNamed", Command::NewKey, true},
                    DurabilityCase{"ReplacedKey", Command::ReplacedKey, false},
                    DurabilityCase{"ReplacedKeyNamed", Command::ReplacedKey, true},
                    DurabilityCase{"ReplacingEncrypt", Command::ReplacingEncrypt, false},
                    DurabilityCase{"ReplacingEncryptNamed", Command::ReplacingEncrypt, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A temporary name that another file took meanwhile (the link to it fails with
// EEXIST, twice) is given up for another: the file still takes its place.
TEST(CliStaging, ATakenTemporaryNameIsTriedAgain) {
    for (const Command command : {Command::ReplacedKey, Command::ReplacingEncrypt}) {
        DiskFiles files(command);
        ChildOptions options;
        options.environment =
            files.Environment(false, "name/EEXIST/2:" + files.folder.Root() + "/.");
        const ChildResult result = Cli(files.Arguments(), options);
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.Describe();
        EXPECT_NE(ReadFile(files.Target()), Earlier);
        const std::vector<LoggedCall> log = ReadCallLog(files.log);
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const LoggedCall& call) { return call.kind == "failed"; }),
                  2);
        EXPECT_EQ(CheckSyncedIntoPlace(log, files.Target()), "");
        files.ExpectNoTemporary();
    }
}

// The link to a temporary name fails for good (EIO), or a file's lock cannot be
// had (ENOLCK, as on some network file systems): reported, never tried forever,
// and the earlier file stays.
TEST(CliStaging, ACallThatKeepsFailingEndsTheRun) {
    struct Case {
        const char* name;
        Command command;
        std::string plan; // after the folder's path
    };
    const Case cases[] = {
        {"temporary name", Command::ReplacingEncrypt, "name:@/."},
        {"temporary name of a key", Command::ReplacedKey, "name:@/."},
        {"lock of the key", Command::ReplacingEncrypt, "lock/ENOLCK:@/k.key"},
        {"lock of the input", Command::ReplacingEncrypt, "lock/ENOLCK:@/in.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskFiles files(c.command);
        std::string plan = c.plan;
        plan.replace(plan.find('@'), 1, files.folder.Root());
        ChildOptions options;
        options.environment = files.Environment(false, plan);
        options.timeoutSeconds = 20;
        const ChildResult result = Cli(files.Arguments(), options);
        EXPECT_TRUE(result.exited && result.exitCode == 1) << result.Describe();
        EXPECT_EQ(ReadFile(files.Target()), Earlier);
        files.ExpectNoTemporary();
    }
}

// --- an input whose every read fails -------------------------------------------------

struct ReadErrorCase {
    const char* name;
    const char* threads;
    bool decrypt;
};

void PrintTo(const ReadErrorCase& row, std::ostream* out) {
    *out << row.name;
}

class CliReadError : public testing::TestWithParam<ReadErrorCase> {};

// The read's own error, not a file that another program cut: on one thread the
// input is read in turn, on several at offsets by the workers.
TEST_P(CliReadError, ReportsTheReadsOwnError) {
    const ReadErrorCase& row = GetParam();
    ScratchFolder folder;
    const std::string key = folder.Path("k.key"), input = folder.Path("in.bin");
    WriteNewKeyFile(key);
    const std::string plain = RandomBytes(300 * 1000, 3);
    WriteFile(input, row.decrypt ? CipherTextOf(key, plain, 5) : plain);
    ChildOptions options;
    options.environment = FaultEnvironment("readerror:" + input);
    const ChildResult result = Cli({row.decrypt ? "decrypt" : "encrypt", "--quiet", "--threads",
                                    row.threads, "-k", key, input, folder.Path("out")},
                                   options);
    EXPECT_TRUE(result.exited && result.exitCode == 1) << result.Describe();
    EXPECT_NE(result.errors.find(input + ": Input/output error"), std::string::npos)
        << result.Describe();
    EXPECT_EQ(result.errors.find("shorter"), std::string::npos) << result.Describe();
    EXPECT_FALSE(fs::exists(folder.Path("out")));
}

INSTANTIATE_TEST_SUITE_P(, CliReadError,
                         testing::Values(ReadErrorCase{"EncryptOneThread", "1", false},
                                         ReadErrorCase{"EncryptThreeThreads", "3", false},
                                         ReadErrorCase{"DecryptOneThread", "1", true},
                                         ReadErrorCase{"DecryptThreeThreads", "3", true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
