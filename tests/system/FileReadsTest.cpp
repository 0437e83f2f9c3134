// Reads of a file at offsets and in turn: what they return at and past the end,
// and that a read that fails at once raises instead of passing for the end; and
// changes through a descriptor that does not allow them.
#include "system/File.h"
#include "tests/system/SystemTestSupport.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using zsys::Access;
using zsys::File;
using zsys::Lock;

TEST(SystemFileReads, AtOffsetsUpToTheEnd) {
    ScratchFolder folder;
    const std::string path = folder.Write("ten", "0123456789");
    const File file = File::Open(path, Access::Read, Lock::None);
    struct Case {
        std::uint64_t offset;
        std::size_t count;
        std::string bytes;
    };
    const Case cases[] = {
        {0, 10, "0123456789"}, {3, 4, "3456"}, {8, 5, "89"}, {9, 1, "9"}, {10, 1, ""}, {20, 4, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> buffer(c.count, '-');
        const std::size_t got = file.ReadAt(buffer, c.offset);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got)),
                  c.bytes)
            << "from " << c.offset;
    }
}

// A descriptor that may not be read (opened for writing only) fails every read at
// its first byte: raised, with the offset, never taken for an empty file.
TEST(SystemFileReads, AFailureAtTheFirstByteRaises) {
    ScratchFolder folder;
    const std::string path = folder.Write("ten", "0123456789");
    File file = File::Open(path, Access::Write, Lock::None);
    char buffer[4];
    for (const std::uint64_t offset : {0u, 5u}) {
        try {
            file.ReadAt(std::span(reinterpret_cast<std::uint8_t*>(buffer), sizeof buffer), offset);
            ADD_FAILURE() << "a read at " << offset << " of a write-only file returned";
        } catch (const zsys::SystemError& error) {
            EXPECT_EQ(error.File(), path);
            EXPECT_EQ(error.Position(), offset);
        }
    }
    EXPECT_TRUE(SystemFailureOf([&] { file.ReadSome(buffer, sizeof buffer); }).has_value());
    EXPECT_TRUE(SystemFailureOf([&] { file.Read(buffer, sizeof buffer); }).has_value());
    EXPECT_TRUE(SystemFailureOf([&] { file.ReadNow(buffer, sizeof buffer); }).has_value());
}

// A pipe has no position to seek to: refused, not taken for offset -1.
TEST(SystemFileReads, APipeRefusesASeek) {
    ScratchFolder folder;
    const std::string path = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC); // opens at once on Linux
    ASSERT_GE(writer, 0);
    File pipe = File::OpenPipeForReading(path, Lock::None);
    EXPECT_TRUE(SystemFailureOf([&] { pipe.Seek(0, zsys::SeekFrom::Current); }).has_value());
    ::close(writer);
}

// A named pipe opened to read is opened without waiting for a writer, so it stays
// non-blocking (ReadNow) until SetBlocking makes its reads wait as any reader's do.
TEST(SystemFileReads, APipeReadsWithoutWaitingUntilSetBlocking) {
    ScratchFolder folder;
    const std::string path = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    File pipe = File::Open(path, Access::Read, Lock::None);
    const int fd = static_cast<int>(pipe.Handle());
    char byte;
    EXPECT_EQ(pipe.ReadNow(&byte, 1), std::nullopt); // a writer, nothing written yet
    EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    pipe.SetBlocking();
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ASSERT_EQ(::write(writer, "z", 1), 1);
    EXPECT_EQ(pipe.ReadSome(&byte, 1), 1u);
    ::close(writer);
}

TEST(SystemFileReads, AReadOnlyFileRefusesChanges) {
    ScratchFolder folder;
    const std::string path = folder.Write("ten", "0123456789");
    File file = File::Open(path, Access::Read, Lock::None);
    EXPECT_TRUE(SystemFailureOf([&] { file.Truncate(0); }).has_value());
    EXPECT_TRUE(SystemFailureOf([&] { file.Write("x", 1); }).has_value());
    EXPECT_EQ(ReadAll(path), "0123456789");
}
