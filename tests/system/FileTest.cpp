#include "system/File.h"
#include "system/Paths.h"
#include "tests/system/SystemTestSupport.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using zsys::Access;
using zsys::ErrorKind;
using zsys::File;
using zsys::Lock;

// Readers share a file; a writer holds it alone. Neither waits for the other.
TEST(SystemFile, LocksLetReadersShareAndKeepWritersAlone) {
    struct Case {
        Lock held;
        Lock asked;
        bool granted;
    };
    const Case cases[] = {
        {Lock::Shared, Lock::Shared, true},     {Lock::Shared, Lock::Exclusive, false},
        {Lock::Exclusive, Lock::Shared, false}, {Lock::Exclusive, Lock::Exclusive, false},
        {Lock::Exclusive, Lock::None, true},
    };
    ScratchFolder folder;
    const std::string path = folder.Write("f", "content");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.held) << " then " << int(c.asked));
        File first = File::Open(path, Access::Read, c.held);
        const auto failure = SystemFailureOf([&] { File::Open(path, Access::Read, c.asked); });
        EXPECT_EQ(failure, c.granted ? std::nullopt : std::optional(ErrorKind::InUse));
        // Create must refuse a held file before it empties anything.
        if (c.held == Lock::Shared) {
            EXPECT_EQ(SystemFailureOf([&] { File::Create(path, Lock::Exclusive); }),
                      ErrorKind::InUse);
            EXPECT_EQ(ReadAll(path), "content");
        }
    }
}

// Create empties a file that holds something, once it holds the lock.
TEST(SystemFile, CreateEmptiesAFileThatHoldsSomething) {
    ScratchFolder folder;
    const std::string path = folder.Write("f", "old contents");
    {
        File file = File::Create(path, Lock::Exclusive);
        EXPECT_EQ(file.Size(), 0u);
        file.Write("new", 3);
    }
    EXPECT_EQ(ReadAll(path), "new");
    File::Create(folder.Path("fresh"), Lock::Exclusive);
    EXPECT_EQ(ReadAll(folder.Path("fresh")), "");
}

// CreateNew opens nothing that is there already: a link, dangling or not, is neither
// followed nor replaced, and the file it points to is not made or touched.
TEST(SystemFile, CreateNewRefusesEveryEntryThatIsThere) {
    ScratchFolder folder;
    const std::string target = folder.Write("target", "kept");
    ASSERT_EQ(::symlink(target.c_str(), folder.Path("link").c_str()), 0);
    ASSERT_EQ(::symlink(folder.Path("made-through-link").c_str(), folder.Path("dangling").c_str()),
              0);
    ASSERT_EQ(::mkfifo(folder.Path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.Path("dir").c_str(), 0700), 0);
    for (const char* name : {"target", "link", "dangling", "fifo", "dir"}) {
        SCOPED_TRACE(name);
        const auto failure =
            SystemFailureOf([&] { File::CreateNew(folder.Path(name), Lock::Exclusive); });
        EXPECT_TRUE(failure == ErrorKind::AlreadyExists || failure == ErrorKind::IsDirectory);
    }
    EXPECT_EQ(ReadAll(target), "kept");
    EXPECT_EQ(::access(folder.Path("made-through-link").c_str(), F_OK), -1);

    File file = File::CreateNew(folder.Path("new"), Lock::Exclusive, 0600);
    file.Write("n", 1);
    struct stat status {};
    ASSERT_EQ(::stat(folder.Path("new").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(SystemFailureOf([&] { File::Open(folder.Path("new"), Access::Read, Lock::Shared); }),
              ErrorKind::InUse);
}

TEST(SystemFile, OpenTellsWhatWentWrong) {
    ScratchFolder folder;
    EXPECT_EQ(SystemFailureOf([&] { File::Open(folder.Path("none"), Access::Read, Lock::None); }),
              ErrorKind::NotFound);
    EXPECT_EQ(SystemFailureOf([&] { File::Open(folder.Root(), Access::Read, Lock::None); }),
              ErrorKind::IsDirectory);
    EXPECT_EQ(
        SystemFailureOf([&] { File::Open(std::string("a\0b", 3), Access::Read, Lock::None); }),
        ErrorKind::NotFound);
    try {
        File::Open(folder.Path("none"), Access::Read, Lock::None);
    } catch (const zsys::SystemError& error) {
        EXPECT_EQ(error.File(), folder.Path("none"));
        EXPECT_EQ(std::string(error.what()), error.File() + ": " + error.Reason());
    }
}

// A named pipe without a writer neither hangs the open nor reads as an empty file.
TEST(SystemFile, ANamedPipeIsOpenedWithoutWaitingForAWriter) {
    ScratchFolder folder;
    const std::string fifo = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    File reader = File::Open(fifo, Access::Read, Lock::None);
    EXPECT_EQ(reader.Kind(), zsys::FileKind::Fifo);
    char byte;
    EXPECT_EQ(reader.ReadNow(&byte, 1), std::optional<std::size_t>(0)); // nobody writes

    File writer = File::Open(fifo, Access::Write, Lock::None);
    EXPECT_EQ(reader.ReadNow(&byte, 1), std::nullopt); // a writer, nothing written yet
    writer.Write("x", 1);
    EXPECT_EQ(reader.ReadNow(&byte, 1), std::optional<std::size_t>(1));
    EXPECT_EQ(byte, 'x');
}

// A write past the file-size limit fails with its kind and where it began, instead
// of killing the process.
TEST(SystemFile, AWritePastTheSizeLimitFailsAtItsPosition) {
    ScratchFolder folder;
    File file = File::Create(folder.Path("big"), Lock::Exclusive);
    const std::string block(1000, 'b');
    std::optional<zsys::SystemError> failure;
    {
        FileSizeLimit limit(2500);
        try {
            for (int i = 0; i < 5; ++i)
                file.Write(block.data(), block.size());
        } catch (const zsys::SystemError& error) {
            failure = error;
        }
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), ErrorKind::FileTooLarge);
    // The third write got 500 bytes in, then failed: the position says how far it came.
    EXPECT_EQ(failure->Position(), std::optional<std::uint64_t>(2500));
}

// Threads put their ranges at offsets in any order; the file holds each in its
// place, and a range that crosses the size limit fails where it got to.
TEST(SystemFile, WritesAtOffsetsLandInPlace) {
    ScratchFolder folder;
    File file = File::Create(folder.Path("placed"), Lock::Exclusive);
    std::string expected;
    for (char c = 'a'; c <= 'h'; ++c)
        expected += std::string(1000, c);
    {
        std::vector<std::thread> threads;
        for (int i = 7; i >= 0; --i)
            threads.emplace_back([&, i] {
                const auto* at = reinterpret_cast<const std::uint8_t*>(expected.data()) + i * 1000;
                file.WriteAt(std::span(at, 1000), static_cast<std::uint64_t>(i) * 1000);
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(ReadAll(folder.Path("placed")), expected);

    const std::vector<std::uint8_t> block(1000, 'x');
    FileSizeLimit limit(2500);
    try {
        file.WriteAt(block, 2000);
        ADD_FAILURE() << "a write across the size limit returned";
    } catch (const zsys::SystemError& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::FileTooLarge);
        EXPECT_EQ(error.Position(), std::optional<std::uint64_t>(2500));
    }
}

TEST(SystemPaths, RenameNeverReplacesAndHeldFilesAreSeen) {
    ScratchFolder folder;
    const std::string a = folder.Write("a", "A");
    const std::string b = folder.Write("b", "B");
    EXPECT_EQ(SystemFailureOf([&] { zsys::RenameNoReplace(a, b); }), ErrorKind::AlreadyExists);
    EXPECT_EQ(ReadAll(b), "B");
    zsys::RenameNoReplace(a, folder.Path("c"));
    EXPECT_EQ(ReadAll(folder.Path("c")), "A");

    EXPECT_FALSE(zsys::HeldByAnOperation(b));
    {
        File reader = File::Open(b, Access::Read, Lock::Shared);
        EXPECT_TRUE(zsys::HeldByAnOperation(b));
    }
    EXPECT_FALSE(zsys::HeldByAnOperation(b));
}

// Under a file-size limit and the signal's default action, as a shell starts a
// program, a write past the limit must fail as an error, not end the process.
TEST(SystemFile, TheFileSizeSignalDoesNotEndTheProgram) {
    ScratchFolder folder;
    const std::string path = folder.Path("big");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            File file = File::Create(path, Lock::Exclusive);
            const std::string block(2000, 'b');
            file.Write(block.data(), block.size());
        } catch (const zsys::SystemError& error) {
            ::_exit(error.Kind() == ErrorKind::FileTooLarge ? 0 : 2);
        }
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
