#pragma once
// Files for the fault tests: a scratch folder per test, whole-file reads and
// writes, key files and cipher texts made by the engine, a snapshot of a folder
// to show that nothing else changed, and a tiny file system that fills up.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Root() const { return root_; }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
};

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::string RandomBytes(std::size_t count, std::uint64_t seed);

// A full-size key file of fresh random bytes, as the create command writes it.
void WriteNewKeyFile(const std::string& path);
// The cipher text of `plain` under the key file, header included.
std::string CipherTextOf(const std::string& keyPath, const std::string& plain,
                         std::int32_t startOffset);
// The bytes the cipher text decodes to under the key file, or nothing on failure.
std::optional<std::string> PlainTextOf(const std::string& keyPath, const std::string& cipherText);

// Every entry below `root` with its content ("<dir>", "<fifo>", ... for others).
using FolderSnapshot = std::map<std::string, std::string>;
FolderSnapshot Snapshot(const std::string& root);
std::string Describe(const FolderSnapshot& snapshot);

// A tmpfs of `bytes` mounted at `path` (created), unmounted again on destruction.
// Mounting needs root with the right to mount; Mounted() tells whether it worked.
class TinyFilesystem {
public:
    TinyFilesystem(const std::string& path, std::size_t bytes);
    ~TinyFilesystem();
    TinyFilesystem(const TinyFilesystem&) = delete;
    TinyFilesystem& operator=(const TinyFilesystem&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string path_;
    bool mounted_ = false;
    std::string reason_;
};

// Hands `path` to `uid`/`gid`, recursively, so an unprivileged child can use it.
void GiveTo(const std::string& path, unsigned uid, unsigned gid);
