#include "system/StagedOutput.h"
#include "system/Signals.h"
#include "tests/system/SystemTestSupport.h"
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using zsys::ErrorKind;
using zsys::StagedOutput;

namespace {

std::size_t EntriesIn(const std::string& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::optional<ErrorKind> RefusalOf(const std::string& target, bool mayReplace) {
    try {
        StagedOutput staged(target, "shown", mayReplace, std::nullopt);
    } catch (const zsys::SystemError& error) {
        EXPECT_EQ(error.File(), "shown"); // named as the caller names it
        return error.Kind();
    }
    return std::nullopt;
}

} // namespace

TEST(SystemStagedOutput, TheTargetChangesOnlyOnCommit) {
    ScratchFolder folder;
    const std::string target = folder.Write("out", "old");
    {
        StagedOutput dropped(target, "out", true, std::nullopt);
        dropped.Output().Write("new", 3);
    }
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(EntriesIn(folder.Root()), 1u) << "a dropped output left something behind";

    StagedOutput staged(target, "out", true, 0600);
    staged.Output().Write("new", 3);
    EXPECT_EQ(ReadAll(target), "old");
    staged.Commit(true);
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(EntriesIn(folder.Root()), 1u);
}

TEST(SystemStagedOutput, RefusesWhatItMayNotReplace) {
    ScratchFolder folder;
    EXPECT_EQ(RefusalOf(folder.Write("exists", "x"), false), ErrorKind::AlreadyExists);
    EXPECT_EQ(RefusalOf(folder.Root(), true), ErrorKind::IsDirectory);
    EXPECT_EQ(RefusalOf("/dev/null", true), ErrorKind::NotRegular);
    EXPECT_EQ(RefusalOf(folder.Path("no/such/folder/out"), true), ErrorKind::NotFound);
    EXPECT_EQ(ReadAll(folder.Path("exists")), "x");

    // A file that appears at the target while the output is written survives too.
    StagedOutput staged(folder.Path("late"), "late", false, std::nullopt);
    folder.Write("late", "theirs");
    try {
        staged.Commit(false);
        ADD_FAILURE() << "the late file was replaced";
    } catch (const zsys::SystemError& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::AlreadyExists);
    }
    EXPECT_EQ(ReadAll(folder.Path("late")), "theirs");
}

// The link itself is the entry replaced; the file it points to is never written.
TEST(SystemStagedOutput, ALinkAtTheTargetIsReplacedNotFollowed) {
    ScratchFolder folder;
    const std::string elsewhere = folder.Write("elsewhere", "theirs");
    const std::string link = folder.Path("out");
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
    EXPECT_EQ(RefusalOf(link, false), ErrorKind::AlreadyExists);

    StagedOutput staged(link, "out", true, std::nullopt);
    staged.Output().Write("new", 3);
    staged.Commit(false);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(link), "new");
    EXPECT_EQ(ReadAll(elsewhere), "theirs");
}

namespace {

// A signal that arrives the moment a temporary name exists, before anything could
// have watched it: raised from the hook inside that gap.
void SignalAtOnce() {
    ::raise(SIGTERM);
}

} // namespace

// Both ways a temporary name comes to be (a named working file; the link an unnamed
// one gets before it replaces a file) are watched before any signal can end the
// program, so the signal's clean-up removes it.
TEST(SystemStagedOutputDeathTest, SignalAtANewNameLeavesNone) {
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named working file" : "link before replacing");
        ScratchFolder folder;
        const std::string target = folder.Write("out", "old");
        EXPECT_EXIT(
            {
                zsys::InstallCleanupSignals();
                zsys::stagedOutputTestHooks.namedOnly = named;
                if (named)
                    zsys::stagedOutputTestHooks.nameMade = SignalAtOnce;
                StagedOutput staged(target, "out", true, std::nullopt);
                staged.Output().Write("new", 3);
                zsys::stagedOutputTestHooks.nameMade = SignalAtOnce;
                staged.Commit(false);
                std::exit(0);
            },
            ::testing::KilledBySignal(SIGTERM), "");
        EXPECT_EQ(ReadAll(target), "old");
        EXPECT_EQ(EntriesIn(folder.Root()), 1u) << "a temporary name was left behind";
    }
}
