// zandrel-cli under faults: a full disk, a kill in the middle of an encryption,
// files that vanish or shrink under it, inputs and keys that are no regular files,
// and files it may not read or write, run as an unprivileged user.
#include "tests/faults/ChildProcess.h"
#include "tests/faults/CliChild.h"
#include "tests/faults/FaultFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MiB = 1024 * 1024;

int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Exit status 1 with one line on standard error that names `file`.
void ExpectReportedFailure(const ChildResult& result, const std::string& file) {
    EXPECT_TRUE(result.exited && result.exitCode == 1) << result.Describe();
    EXPECT_EQ(LineCount(result.errors), 1) << result.Describe();
    EXPECT_NE(result.errors.find(file), std::string::npos)
        << "the message does not name " << file << "\n"
        << result.Describe();
}

// A folder with a key, an input of `plainSize` random bytes (or its cipher text, for
// decryption) and an earlier output that must survive.
struct CipherFixture {
    explicit CipherFixture(std::size_t plainSize, bool decrypt = false,
                           const std::string& outputFolder = {}) {
        WriteNewKeyFile(key);
        plain = RandomBytes(plainSize, plainSize);
        WriteFile(input, decrypt ? CipherTextOf(key, plain, 4321) : plain);
        if (!outputFolder.empty())
            output = outputFolder + "/out.txt";
    }
    void WriteEarlierOutput() { WriteFile(output, earlier); }

    ScratchFolder folder;
    std::string key = folder.Path("k.key");
    std::string input = folder.Path("in.bin");
    std::string output = folder.Path("out.txt");
    std::string plain;
    const std::string earlier = "the earlier output, which must survive\n";
};

// --- a full disk ---------------------------------------------------------------

enum class FullDisk { FileSizeLimit, TinyFilesystem };

struct FullDiskCase {
    const char* name;
    bool decrypt;
    FullDisk how;
};

void PrintTo(const FullDiskCase& row, std::ostream* out) {
    *out << row.name;
}

class CliFullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(CliFullDisk, FailsChangingNothing) {
    const FullDiskCase& row = GetParam();
    ScratchFolder scratch;
    std::optional<TinyFilesystem> tiny;
    std::string outputFolder;
    if (row.how == FullDisk::TinyFilesystem) {
        tiny.emplace(scratch.Path("small"), 64 * 1024);
        if (!tiny->Mounted())
            GTEST_SKIP() << "cannot mount a tiny tmpfs here (" << tiny->Reason()
                         << "); the file-size limit rows cover a full disk";
        outputFolder = scratch.Path("small");
    }
    CipherFixture files(256 * 1024, row.decrypt, outputFolder);
    files.WriteEarlierOutput();
    const FolderSnapshot before = Snapshot(files.folder.Root());
    const std::optional<std::string> earlierOutput = ReadFile(files.output);

    ChildOptions options;
    if (row.how == FullDisk::FileSizeLimit)
        options.fileSizeLimit = 16 * 1024;
    const ChildResult result = Cli({row.decrypt ? "decrypt" : "encrypt", "--force", "--quiet", "-k",
                                    files.key, files.input, files.output},
                                   options);

    ExpectReportedFailure(result, files.output);
    EXPECT_EQ(ReadFile(files.output), earlierOutput) << "the earlier output was changed";
    EXPECT_EQ(Snapshot(files.folder.Root()), before) << Describe(Snapshot(files.folder.Root()));
    if (tiny) {
        EXPECT_EQ(Snapshot(outputFolder).size(), 1u) << "a partial output was left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , CliFullDisk,
    testing::Values(FullDiskCase{"EncryptPastSizeLimit", false, FullDisk::FileSizeLimit},
                    FullDiskCase{"DecryptPastSizeLimit", true, FullDisk::FileSizeLimit},
                    FullDiskCase{"EncryptOnFullDisk", false, FullDisk::TinyFilesystem},
                    FullDiskCase{"DecryptOnFullDisk", true, FullDisk::TinyFilesystem}),
    [](const auto& test) { return std::string(test.param.name); });

// --- killed in the middle ----------------------------------------------------------

// Whether `folder` can hold a file without a name (O_TMPFILE), as the tool stages
// its output where it can.
bool HoldsUnnamedFiles(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

struct KillCase {
    const char* name;
    bool decrypt;
    bool earlierOutput;
    int signal;
    bool withoutUnnamedFiles; // as on a file system without O_TMPFILE
};

void PrintTo(const KillCase& row, std::ostream* out) {
    *out << row.name;
}

class CliKilled : public testing::TestWithParam<KillCase> {};

TEST_P(CliKilled, LeavesFilesAsTheyWere) {
    const KillCase& row = GetParam();
    CipherFixture files(32 * MiB, row.decrypt);
    if (row.earlierOutput)
        files.WriteEarlierOutput();
    const FolderSnapshot before = Snapshot(files.folder.Root());

    // The tool stops itself once 256 KiB of its output are written, and is signalled
    // there: always under way, never finished first.
    ChildOptions options;
    options.environment = FaultEnvironment("");
    options.environment.push_back("ZANDREL_FAULT_STOP_AFTER=" + std::to_string(256 * 1024));
    if (row.withoutUnnamedFiles)
        options.environment.push_back("ZANDREL_FAULT_NO_TMPFILE=1");
    options.signalWhenStopped = row.signal;
    const ChildResult result = Cli({row.decrypt ? "decrypt" : "encrypt", "--force", "--quiet", "-k",
                                    files.key, files.input, files.output},
                                   options);

    ASSERT_TRUE(result.signalledWhenStopped && result.signal == row.signal)
        << "the operation was not caught in the middle: " << result.Describe();
    const FolderSnapshot after = Snapshot(files.folder.Root());
    for (const auto& [name, content] : before) {
        EXPECT_TRUE(after.count(name) && after.at(name) == content) << name << " was changed";
    }
    // A signal that can be caught lets the tool remove its temporary file. A kill
    // leaves no chance to clean up: where the file system can hold a file without a
    // name, the tool writes its output as one, and the kill leaves nothing; elsewhere
    // the partial file remains under its recognisable temporary name.
    const bool nothingMayRemain = row.signal != SIGKILL || (!row.withoutUnnamedFiles &&
                                                            HoldsUnnamedFiles(files.folder.Root()));
    const std::string temporaryStart =
        "." + fs::path(files.output).filename().string() + ".zandrel-tmp.";
    std::size_t left = 0;
    for (const auto& [name, content] : after) {
        if (before.count(name) != 0)
            continue;
        ++left;
        EXPECT_FALSE(nothingMayRemain)
            << "left behind: " << name << " (" << content.size() << " bytes)";
        EXPECT_TRUE(name.starts_with(temporaryStart)) << "left behind: " << name;
    }
    // Without unnamed files the output was written under a name, which the kill left.
    if (row.signal == SIGKILL && row.withoutUnnamedFiles) {
        EXPECT_EQ(left, 1u) << "the named temporary file was not used";
    }
}

INSTANTIATE_TEST_SUITE_P(
    , CliKilled,
    testing::Values(KillCase{"EncryptOverOldOutput", false, true, SIGKILL, false},
                    KillCase{"EncryptToNewOutput", false, false, SIGKILL, false},
                    KillCase{"DecryptOverOldOutput", true, true, SIGKILL, false},
                    KillCase{"KilledNamedTemp", false, true, SIGKILL, true},
                    KillCase{"InterruptedNamedTemp", false, false, SIGINT, true},
                    KillCase{"QuitNamedTemp", false, true, SIGQUIT, true},
                    KillCase{"TerminatedNamedTemp", true, false, SIGTERM, true},
                    // Every other signal that ends the program, crashes included.
                    KillCase{"HungUpNamedTemp", false, true, SIGHUP, true},
                    KillCase{"UserSignal1NamedTemp", false, true, SIGUSR1, true},
                    KillCase{"UserSignal2NamedTemp", true, false, SIGUSR2, true},
                    KillCase{"AlarmNamedTemp", false, false, SIGALRM, true},
                    KillCase{"CpuLimitNamedTemp", false, true, SIGXCPU, true},
                    KillCase{"VirtualTimerNamedTemp", true, true, SIGVTALRM, true},
                    KillCase{"ProfilingTimerNamedTemp", false, false, SIGPROF, true},
                    KillCase{"RealTimeSignalNamedTemp", false, true, SIGRTMIN + 1, true},
                    KillCase{"SegfaultNamedTemp", false, true, SIGSEGV, true},
                    KillCase{"BusErrorNamedTemp", true, false, SIGBUS, true},
                    KillCase{"AbortNamedTemp", false, false, SIGABRT, true}),
    [](const auto& test) { return std::string(test.param.name); });

// --- the named staged output, where unnamed files are not to be had -----------------

struct ReplaceCase {
    const char* name;
    bool earlierOutput;
    bool force;
    bool succeeds;
};

void PrintTo(const ReplaceCase& row, std::ostream* out) {
    *out << row.name;
}

class CliNamedStaging : public testing::TestWithParam<ReplaceCase> {};

// The named temporary file takes the output's place by a rename, which must replace
// an earlier output only with --force: both halves of that rule, and a new output.
TEST_P(CliNamedStaging, ReplacesOnlyWithForce) {
    const ReplaceCase& row = GetParam();
    CipherFixture files(4096);
    if (row.earlierOutput)
        files.WriteEarlierOutput();
    ChildOptions options;
    options.environment = FaultEnvironment("");
    options.environment.push_back("ZANDREL_FAULT_NO_TMPFILE=1");
    std::vector<std::string> arguments{"encrypt", "--quiet", "-s",        "4321",
                                       "-k",      files.key, files.input, files.output};
    if (row.force)
        arguments.insert(arguments.begin() + 1, "--force");
    const ChildResult result = Cli(arguments, options);

    if (row.succeeds) {
        EXPECT_TRUE(result.exited && result.exitCode == 0) << result.Describe();
        EXPECT_EQ(ReadFile(files.output), CipherTextOf(files.key, files.plain, 4321));
    } else {
        ExpectReportedFailure(result, files.output);
        EXPECT_EQ(ReadFile(files.output), files.earlier);
    }
    for (const auto& entry : fs::directory_iterator(files.folder.Root())) {
        EXPECT_EQ(entry.path().filename().string().find(".zandrel-tmp."), std::string::npos)
            << "left behind: " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(, CliNamedStaging,
                         testing::Values(ReplaceCase{"NewOutput", false, false, true},
                                         ReplaceCase{"ForcedOverEarlier", true, true, true},
                                         ReplaceCase{"RefusedOverEarlier", true, false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- files that vanish or shrink between the checks and the read -------------------

struct VanishCase {
    const char* name;
    bool key;    // else the input
    bool vanish; // else shrink
};

void PrintTo(const VanishCase& row, std::ostream* out) {
    *out << row.name;
}

class CliFileChanges : public testing::TestWithParam<VanishCase> {};

TEST_P(CliFileChanges, ReportsOrUsesWhatIsThere) {
    const VanishCase& row = GetParam();
    CipherFixture files(64 * 1024);
    const std::string& target = row.key ? files.key : files.input;
    FolderSnapshot expected = Snapshot(files.folder.Root());
    const std::string targetName = fs::path(target).filename().string();
    if (row.vanish)
        expected.erase(targetName);
    else
        expected[targetName].resize(expected[targetName].size() / 2);

    ChildOptions options;
    options.environment = FaultEnvironment((row.vanish ? "vanish:" : "shrink:") + target);
    const ChildResult result = Cli(
        {"encrypt", "--quiet", "-s", "99", "-k", files.key, files.input, files.output}, options);

    const FolderSnapshot after = Snapshot(files.folder.Root());
    const bool fired =
        row.vanish ? after.count(targetName) == 0
                   : after.count(targetName) && after.at(targetName) == expected[targetName];
    ASSERT_TRUE(fired) << "the fault did not happen: " << result.Describe();
    if (!row.vanish && !row.key && result.exited && result.exitCode == 0) {
        // Reading the shorter file is sound too, if the output is exactly its cipher text.
        const auto plain = PlainTextOf(files.key, ReadFile(files.output).value_or(""));
        EXPECT_EQ(plain, expected[targetName]) << "the output is not the cipher text of the input";
        return;
    }
    ExpectReportedFailure(result, target);
    EXPECT_EQ(after, expected) << Describe(after);
}

INSTANTIATE_TEST_SUITE_P(, CliFileChanges,
                         testing::Values(VanishCase{"InputVanishes", false, true},
                                         VanishCase{"InputShrinks", false, false},
                                         VanishCase{"KeyVanishes", true, true},
                                         VanishCase{"KeyShrinks", true, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- inputs and keys that are no regular files -------------------------------------

enum class Special { Directory, DevNull, DevZero, Fifo };

struct SpecialCase {
    const char* name;
    bool key; // else the input
    Special kind;
};

void PrintTo(const SpecialCase& row, std::ostream* out) {
    *out << row.name;
}

class CliSpecialFile : public testing::TestWithParam<SpecialCase> {};

// A device or a FIFO must neither hang the tool nor make it read without end: it
// ends in good time, with bounded memory, either refusing the file or, for an
// input, reading what its end says is there (nothing) as the empty input.
TEST_P(CliSpecialFile, EndsReportedOrAsEmpty) {
    const SpecialCase& row = GetParam();
    CipherFixture files(1000);
    std::string special;
    switch (row.kind) {
    case Special::Directory:
        special = files.folder.Path("folder");
        fs::create_directory(special);
        break;
    case Special::DevNull:
        special = "/dev/null";
        break;
    case Special::DevZero:
        special = "/dev/zero";
        break;
    case Special::Fifo:
        special = files.folder.Path("fifo");
        ASSERT_EQ(::mkfifo(special.c_str(), 0600), 0);
        break;
    }
    const FolderSnapshot before = Snapshot(files.folder.Root());

    ChildOptions options;
    options.timeoutSeconds = 20;
    options.memoryLimitBytes = 768 * MiB;
    const ChildResult result =
        Cli({"encrypt", "--quiet", "-s", "7", "-k", row.key ? special : files.key,
             row.key ? files.input : special, files.output},
            options);

    ASSERT_FALSE(result.timedOut || result.memoryExceeded) << result.Describe();
    const bool mayBeEmptyInput = !row.key && row.kind != Special::Directory;
    if (mayBeEmptyInput && result.exited && result.exitCode == 0) {
        EXPECT_EQ(ReadFile(files.output), "7 ") << "an empty input gives the header alone";
        return;
    }
    // A key that is no regular file is refused by its name, /dev/zero too: read, its
    // zero bytes would pass for a valid empty key.
    ExpectReportedFailure(result, special);
    EXPECT_EQ(Snapshot(files.folder.Root()), before) << "the failed run left files behind";
}

// A FIFO as the input is waited for, as any reader of a pipe waits, until its writer
// comes or Ctrl-C ends the wait (the command-line tests check both), so it has no row.
INSTANTIATE_TEST_SUITE_P(, CliSpecialFile,
                         testing::Values(SpecialCase{"InputDirectory", false, Special::Directory},
                                         SpecialCase{"InputDevNull", false, Special::DevNull},
                                         SpecialCase{"InputDevZero", false, Special::DevZero},
                                         SpecialCase{"KeyDirectory", true, Special::Directory},
                                         SpecialCase{"KeyDevNull", true, Special::DevNull},
                                         SpecialCase{"KeyDevZero", true, Special::DevZero},
                                         SpecialCase{"KeyFifo", true, Special::Fifo}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- files the user may not read or write ------------------------------------------

enum class Denied { Input, Key, OutputFolder };

struct DeniedCase {
    const char* name;
    Denied what;
};

void PrintTo(const DeniedCase& row, std::ostream* out) {
    *out << row.name;
}

class CliDenied : public testing::TestWithParam<DeniedCase> {};

// Run as an ordinary user: as root, permission bits are no obstacle and prove nothing.
TEST_P(CliDenied, RefusesAndWritesNothing) {
    const auto user = UnprivilegedUser();
    if (!user)
        GTEST_SKIP() << (::geteuid() == 0 ? "no user nobody to switch to"
                                          : "not root: cannot switch to another user");
    CipherFixture files(1000);
    const std::string outputFolder = files.folder.Path("out");
    fs::create_directory(outputFolder);
    const std::string output = outputFolder + "/new.txt";
    GiveTo(files.folder.Root(), user->first, user->second);
    std::string denied;
    switch (GetParam().what) {
    case Denied::Input:
        denied = files.input;
        fs::permissions(denied, fs::perms::none);
        break;
    case Denied::Key:
        denied = files.key;
        fs::permissions(denied, fs::perms::none);
        break;
    case Denied::OutputFolder:
        denied = output;
        fs::permissions(outputFolder, fs::perms::owner_read | fs::perms::owner_exec);
        break;
    }
    const FolderSnapshot before = Snapshot(files.folder.Root());

    ChildOptions options;
    options.user = user;
    const ChildResult result =
        Cli({"encrypt", "--quiet", "-k", files.key, files.input, output}, options);
    if (result.exited && (result.exitCode == 126 || result.exitCode == 127))
        GTEST_SKIP() << "the tool cannot be started as nobody from this build folder";

    ExpectReportedFailure(result, denied);
    EXPECT_EQ(Snapshot(files.folder.Root()), before);
}

INSTANTIATE_TEST_SUITE_P(, CliDenied,
                         testing::Values(DeniedCase{"UnreadableInput", Denied::Input},
                                         DeniedCase{"UnreadableKey", Denied::Key},
                                         DeniedCase{"UnwritableOutputDir", Denied::OutputFolder}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
