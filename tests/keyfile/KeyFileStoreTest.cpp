/*
 * Runs the key file functions against real files in a scratch folder and checks the bytes,
 * permissions and errors that result. The tests generate or build a key, save or create a file
 * from it, then read the raw bytes or load them into a second buffer. Failures are told apart by
 * type: the system's refusals arrive as zsys::SystemError with a kind, a malformed key as
 * EngineError. Locks are tested within one process, by holding a file open while a save or load
 * tries the same path.
 */
#include "keyfile/KeyFileStore.h"
#include "engine/EngineError.h"
#include "tests/system/SystemTestSupport.h"
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zsys::ErrorKind;

namespace {

// Saves as seven bytes, a four-byte length and then 1, 2, 3. In calls such as SaveKeyFile(path,
// *SmallKey()) the temporary owner lives until the call returns, so the reference stays valid.
std::unique_ptr<KeyBuffer> SmallKey() {
    auto key = std::make_unique<KeyBuffer>();
    key->KeyLength = 3;
    key->bytes[0] = 1;
    key->bytes[1] = 2;
    key->bytes[2] = 3;
    return key;
}

} // namespace

TEST(KeyFileStore, GeneratedKeysAreFullSizeAndFresh) {
    auto first = std::make_unique<KeyBuffer>();
    auto second = std::make_unique<KeyBuffer>();
    GenerateKey(*first);
    GenerateKey(*second);
    EXPECT_EQ(first->KeyLength, KeySize);
    EXPECT_NE(first->bytes, second->bytes);
    // One flag per byte value, so a generator stuck in part of the range leaves some flags false
    // and the count below 256.
    std::array<bool, 256> seen{};
    for (const std::uint8_t b : first->bytes)
        seen[b] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST(KeyFileStore, SavedKeysArePrivateAndLoadBack) {
    ScratchFolder folder;
    // The old file is far longer than the new key and readable by others, so leftover bytes or
    // kept permissions would show in the checks below.
    const std::string path = folder.Write("old.key", std::string(300000, 'x'));
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    SaveKeyFile(path, *SmallKey());
    // The explicit length 7 is needed because the text holds zero bytes; without it the string
    // would end after \x03.
    EXPECT_EQ(ReadAll(path), std::string("\x03\x00\x00\x00\x01\x02\x03", 7));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    auto loaded = std::make_unique<KeyBuffer>();
    LoadKeyFile(path, *loaded);
    EXPECT_EQ(loaded->KeyLength, 3);
    EXPECT_EQ(loaded->bytes[2], 3);
}

// A new key file is made, never written through what holds the name.
TEST(KeyFileStore, CreatedKeysAreNewFilesOnly) {
    ScratchFolder folder;
    const std::string elsewhere = folder.Path("elsewhere.key");
    const std::string link = folder.Path("planted.key");
    // The link's target does not exist, so a create that followed the link would make
    // elsewhere.key.
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
    EXPECT_EQ(SystemFailureOf([&] { CreateKeyFile(link, *SmallKey()); }), ErrorKind::AlreadyExists);
    EXPECT_FALSE(fs::exists(elsewhere));
    const std::string taken = folder.Write("taken.key", "an older key");
    EXPECT_EQ(SystemFailureOf([&] { CreateKeyFile(taken, *SmallKey()); }),
              ErrorKind::AlreadyExists);
    EXPECT_EQ(ReadAll(taken), "an older key");

    const std::string fresh = folder.Path("fresh.key");
    CreateKeyFile(fresh, *SmallKey());
    EXPECT_EQ(ReadAll(fresh), std::string("\x03\x00\x00\x00\x01\x02\x03", 7));
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Parallel runs share a key: readers take a shared lock, so any number may read at
// once, while a writer is refused until the readers are done, and the other way round.
TEST(KeyFileStore, ReadersShareAKeyAndWritersWaitForNobody) {
    ScratchFolder folder;
    const std::string path = folder.Path("k.key");
    SaveKeyFile(path, *SmallKey());
    const std::string saved = ReadAll(path);
    auto loaded = std::make_unique<KeyBuffer>();
    {
        // The lock is held until the end of this block, so both calls below run against it.
        const zsys::File reader = zsys::File::Open(path, zsys::Access::Read, zsys::Lock::Shared);
        EXPECT_EQ(SystemFailureOf([&] { LoadKeyFile(path, *loaded); }), std::nullopt);
        EXPECT_EQ(SystemFailureOf([&] { SaveKeyFile(path, *SmallKey()); }), ErrorKind::InUse);
        EXPECT_EQ(ReadAll(path), saved); // not emptied before the lock was refused
    }
    {
        const zsys::File writer =
            zsys::File::Open(path, zsys::Access::Write, zsys::Lock::Exclusive);
        EXPECT_EQ(SystemFailureOf([&] { LoadKeyFile(path, *loaded); }), ErrorKind::InUse);
        // The earlier load left 3 here, so 0 shows that a refused load clears the key instead of
        // keeping the old one.
        EXPECT_EQ(loaded->KeyLength, 0);
    }
}

TEST(KeyFileStore, FailuresNameTheFile) {
    ScratchFolder folder;
    const std::string fifo = folder.Path("key.fifo");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        ErrorKind kind;
    };
    const Case cases[] = {
        {folder.Path("none.key"), ErrorKind::NotFound},
        {folder.Root(), ErrorKind::IsDirectory},
        {fifo, ErrorKind::NotRegular}, // refused at once, not read as empty or waited for
        {"/dev/zero", ErrorKind::IsDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto key = std::make_unique<KeyBuffer>();
        try {
            LoadKeyFile(c.path, *key);
            // Reached only when nothing was thrown; the failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const zsys::SystemError& error) {
            EXPECT_EQ(error.Kind(), c.kind) << error.what();
            EXPECT_EQ(error.File(), c.path);
        }
    }
    // A format failure names the file too, as an engine error.
    const std::string shortKey = folder.Write("short.key", std::string("\x0A\x00\x00\x00"
                                                                       "abc",
                                                                       7));
    // The length field says 10 but only three bytes follow it.
    auto key = std::make_unique<KeyBuffer>();
    try {
        LoadKeyFile(shortKey, *key);
        ADD_FAILURE() << "loaded";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.File(), shortKey);
        EXPECT_EQ(error.Kind(), EngineErrorKind::KeyFormat);
        EXPECT_EQ(key->KeyLength, 0);
    }
    EXPECT_EQ(SystemFailureOf([&] { SaveKeyFile(folder.Path("no/such/dir.key"), *SmallKey()); }),
              ErrorKind::NotFound);
}

TEST(KeyFileStore, SavingReportsAWriteThatFails) {
    ScratchFolder folder;
    auto key = std::make_unique<KeyBuffer>();
    GenerateKey(*key);
    // GenerateKey fills a full-size key, which must have at least 256 bytes to hold every value,
    // so its file passes 100 bytes; the seven bytes of SmallKey would fit.
    FileSizeLimit limit(100);
    EXPECT_EQ(SystemFailureOf([&] { SaveKeyFile(folder.Path("big.key"), *key); }),
              ErrorKind::FileTooLarge);
}
