#include "engine/KeyFile.h"
#include "EngineTestSupport.h"
#include "engine/EngineError.h"
#include <array>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class EngineKeyFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zandrel-keyfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    std::string WriteFile(const std::string& name, const std::string& content) const {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

std::string LengthField(std::int32_t length) {
    const auto v = static_cast<std::uint32_t>(length);
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// Holds the lock a running operation holds on a file it opened without sharing.
class HeldFile {
public:
    explicit HeldFile(const std::string& path) : fd_(::open(path.c_str(), O_RDWR)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldFile() { ::close(fd_); }

private:
    int fd_;
};

std::string FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EngineError& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST_F(EngineKeyFile, GeneratedKeysAreFullSizeAndFresh) {
    auto first = std::make_unique<KeyBuffer>();
    auto second = std::make_unique<KeyBuffer>();
    GenerateKey(*first);
    GenerateKey(*second);
    EXPECT_EQ(first->KeyLength, KeySize);
    EXPECT_EQ(second->KeyLength, KeySize);
    // Keys made one after the other (in the same second) differ.
    EXPECT_NE(first->bytes, second->bytes);
    // All byte values occur in a random key of this size.
    std::array<bool, 256> seen{};
    for (const std::uint8_t b : first->bytes)
        seen[b] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST_F(EngineKeyFile, SavedKeyHasTheFormatAndIsPrivate) {
    auto key = std::make_unique<KeyBuffer>();
    GenerateKey(*key);
    const std::string path = PathOf("new.key");
    SaveKeyFile(path, *key);

    const std::string content = ReadFile(path);
    ASSERT_EQ(content.size(), 231076u);
    EXPECT_EQ(content.substr(0, 4), std::string("\xA0\x86\x03\x00", 4));
    EXPECT_EQ(content.substr(4), std::string(key->bytes.begin(), key->bytes.end()));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    auto loaded = std::make_unique<KeyBuffer>();
    LoadKeyFile(path, *loaded);
    EXPECT_EQ(loaded->KeyLength, KeySize);
    EXPECT_EQ(loaded->bytes, key->bytes);
}

TEST_F(EngineKeyFile, SavingOverAFileReplacesAllOfItAndMakesItPrivate) {
    const std::string path = WriteFile("old.key", std::string(300000, 'x'));
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    const auto key = MakeKey({1, 2, 3});
    SaveKeyFile(path, *key);
    EXPECT_EQ(ReadFile(path), LengthField(3) + std::string("\x01\x02\x03", 3));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(EngineKeyFile, AKeyFileInUseIsNeitherOverwrittenNorRead) {
    const std::string content = LengthField(2) + "ab";
    const std::string path = WriteFile("busy.key", content);
    HeldFile held(path);

    const auto key = MakeKey({9, 9, 9});
    EXPECT_NE(FailureOf([&] { SaveKeyFile(path, *key); }).find("in use"), std::string::npos);
    EXPECT_EQ(ReadFile(path), content); // not emptied before the lock was refused

    auto loaded = std::make_unique<KeyBuffer>();
    EXPECT_NE(FailureOf([&] { LoadKeyFile(path, *loaded); }).find("in use"), std::string::npos);
}

TEST_F(EngineKeyFile, SavingFailsWhereNoFileCanBeCreated) {
    const auto key = MakeKey({1});
    const std::string message = FailureOf([&] { SaveKeyFile(PathOf("no/such/dir.key"), *key); });
    EXPECT_NE(message.find("cannot create key file"), std::string::npos) << message;
    EXPECT_NE(message.find("no/such/dir.key"), std::string::npos) << message;
    EXPECT_FALSE(FailureOf([&] { SaveKeyFile(dir_.string(), *key); }).empty()); // a directory
}

TEST_F(EngineKeyFile, SavingReportsAWriteThatFails) {
    // A file size limit makes the key bytes' write fail after the length field.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto key = std::make_unique<KeyBuffer>();
    GenerateKey(*key);
    const std::string message = FailureOf([&] { SaveKeyFile(PathOf("big.key"), *key); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(message.find("cannot write key file"), std::string::npos) << message;
}

TEST_F(EngineKeyFile, LoadingTable) {
    struct Case {
        const char* name;
        std::string content;
        bool exists;                            // false: no file at the path
        std::optional<std::string> expectedKey; // nullopt: the load fails
        const char* messagePart;
    };
    const Case cases[] = {
        {"missing", "", false, std::nullopt, "cannot open key file"},
        {"empty", "", true, std::nullopt, "shorter than its 4-byte length field (size 0)"},
        {"three bytes", std::string("\x0A\x00\x00", 3), true, std::nullopt, "(size 3)"},
        {"negative length", LengthField(-1) + "abc", true, std::nullopt, "length field -1"},
        {"length above the key size", LengthField(KeySize + 1) + std::string(KeySize + 1, 'k'),
         true, std::nullopt, "length field 231073"},
        {"fewer bytes than announced", LengthField(10) + "123456789", true, std::nullopt,
         "shorter than its length field says (10 key bytes announced, 9 present)"},
        {"empty key", LengthField(0), true, "", nullptr},
        {"ten bytes", LengthField(10) + "0123456789", true, "0123456789", nullptr},
        {"bytes after the key", LengthField(10) + "0123456789tail", true, "0123456789", nullptr},
        {"full size", LengthField(KeySize) + std::string(KeySize, 'z'), true,
         std::string(KeySize, 'z'), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.exists ? WriteFile("case.key", c.content) : PathOf("none.key");
        auto key = std::make_unique<KeyBuffer>();
        key->KeyLength = 5; // what a failed load must not leave behind
        const std::string message = FailureOf([&] { LoadKeyFile(path, *key); });
        if (c.expectedKey) {
            EXPECT_EQ(message, "");
            ASSERT_EQ(key->KeyLength, static_cast<std::int32_t>(c.expectedKey->size()));
            EXPECT_EQ(std::string(key->bytes.begin(), key->bytes.begin() + key->KeyLength),
                      *c.expectedKey);
        } else {
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_EQ(key->KeyLength, 0);
        }
        fs::remove(path);
    }
}

// A FIFO with no writer, a directory and a device never hold a key: each is refused at
// once instead of blocking the open, reading forever or failing somewhere later.
TEST_F(EngineKeyFile, LoadingRefusesWhatIsNotARegularFile) {
    const std::string fifo = PathOf("key.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir_.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        auto key = std::make_unique<KeyBuffer>();
        const std::string message = FailureOf([&] { LoadKeyFile(path, *key); });
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_EQ(key->KeyLength, 0);
    }
}
