// A name with a NUL byte in it would name its first part in every system call:
// each call that takes a name refuses it, and leaves the file of that first part
// alone.
#include "system/File.h"
#include "system/Paths.h"
#include "tests/system/SystemTestSupport.h"
#include <functional>
#include <gtest/gtest.h>

using zsys::Access;
using zsys::ErrorKind;
using zsys::File;
using zsys::Lock;

TEST(SystemFileNames, ANulNeverReachesItsFirstPart) {
    ScratchFolder folder;
    const std::string first = folder.Write("first", "keep");
    const std::string name = first + std::string("\0.tmp", 5);
    const std::string other = folder.Write("other", "other");
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"open to read", [&] { File::Open(name, Access::Read, Lock::None); }},
        {"open to write", [&] { File::Open(name, Access::Write, Lock::None); }},
        {"open a pipe", [&] { File::OpenPipeForReading(name, Lock::None); }},
        {"create", [&] { File::Create(name, Lock::None, std::nullopt); }},
        {"remove", [&] { zsys::RemoveEntry(name); }},
        {"rename from", [&] { zsys::RenameNoReplace(name, folder.Path("moved")); }},
        {"rename to", [&] { zsys::RenameNoReplace(other, name); }},
    };
    for (const auto& [what, call] : calls) {
        EXPECT_EQ(SystemFailureOf(call), ErrorKind::NotFound) << what;
        EXPECT_EQ(ReadAll(first), "keep") << what;
    }
    EXPECT_EQ(zsys::StatusOf(name), std::nullopt);
    const File held = File::Open(first, Access::Read, Lock::Shared);
    ASSERT_TRUE(zsys::HeldByAnOperation(first));
    EXPECT_FALSE(zsys::HeldByAnOperation(name));
    EXPECT_EQ(ReadAll(other), "other");
}
