/*
 * Sets up and inspects what the fault tests work on. Key files and cipher texts go through the
 * engine's own functions, with StringSink gathering the output in memory. WriteFile and GiveTo
 * throw when they fail, while ReadFile and PlainTextOf return nothing for a file that cannot be
 * read or a text that does not decode. ScratchFolder and TinyFilesystem clean up in their
 * destructors and report no errors there. A TinyFilesystem mounted inside a scratch folder has to
 * be destroyed first, or its mount point cannot be removed.
 */
#include "tests/faults/FaultFiles.h"

#include "engine/Cipher.h"
#include "engine/EngineError.h"
#include "keyfile/KeyFileStore.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class StringSink : public OutputSink {
public:
    void Write(const void* bytes, std::size_t count) override {
        text.append(static_cast<const char*>(bytes), count);
    }
    std::string text;
};

std::unique_ptr<KeyBuffer> LoadKey(const std::string& path) {
    auto key = std::make_unique<KeyBuffer>();
    LoadKeyFile(path, *key);
    return key;
}

// The span borrows the string's memory, so the string must outlive it unchanged.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zandrel-faults-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the name is copied to root_ only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    root_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Removing entries needs rights on their folder, which a test may have taken away. Each folder
    // gets them back before the iterator steps into it.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored))
        if (entry.is_directory(ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // An empty file gives an empty string, not nothing.
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return std::nullopt;
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also sees errors that only show up then.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write the fixture " + path);
}

std::string RandomBytes(std::size_t count, std::uint64_t seed) {
    std::string bytes(count, '\0');
    // The same seed gives the same bytes. The + 1 keeps seed 0 from giving state 0, which the
    // shifts below would never leave.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < count; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The last step copies only what is left: a count of 10 takes 8 bytes and then 2.
        std::memcpy(bytes.data() + i, &state, std::min<std::size_t>(8, count - i));
    }
    return bytes;
}

void WriteNewKeyFile(const std::string& path) {
    auto key = std::make_unique<KeyBuffer>();
    GenerateKey(*key);
    SaveKeyFile(path, *key);
}

std::string CipherTextOf(const std::string& keyPath, const std::string& plain,
                         std::int32_t startOffset) {
    const auto key = LoadKey(keyPath);
    StringSink sink;
    NullProgressSink progress;
    // The header goes into the same sink first, with the same offset as the encoding.
    WriteCipherHeader(sink, startOffset);
    EncodeBytes(*key, BytesOf(plain), startOffset, sink, progress);
    return sink.text;
}

std::optional<std::string> PlainTextOf(const std::string& keyPath, const std::string& cipherText) {
    // Loaded outside the try, so a key file that fails to load is not reported as a text that
    // fails to decode.
    const auto key = LoadKey(keyPath);
    StringSink sink;
    NullProgressSink progress;
    try {
        DecodeCipherText(*key, BytesOf(cipherText), sink, progress);
    } catch (const EngineError&) {
        return std::nullopt;
    }
    return sink.text;
}

FolderSnapshot Snapshot(const std::string& root) {
    FolderSnapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // Does not follow symbolic links: a link is recorded as "<other>" and its target is not
        // read.
        const auto status = entry.symlink_status();
        if (fs::is_regular_file(status))
            snapshot[name] = ReadFile(entry.path().string()).value_or("<unreadable>");
        else if (fs::is_directory(status))
            snapshot[name] = "<dir>";
        else if (fs::is_fifo(status))
            snapshot[name] = "<fifo>";
        else
            snapshot[name] = "<other>";
    }
    return snapshot;
}

std::string Describe(const FolderSnapshot& snapshot) {
    std::string text;
    for (const auto& [name, content] : snapshot)
        text += "  " + name + " (" + std::to_string(content.size()) + " bytes)\n";
    return text;
}

TinyFilesystem::TinyFilesystem(const std::string& path, std::size_t bytes) : path_(path) {
    fs::create_directories(path);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    // A failed mount does not throw; the reason is kept so that the test can decide.
    if (::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        mounted_ = true;
    else
        reason_ = std::strerror(errno);
}

TinyFilesystem::~TinyFilesystem() {
    // MNT_DETACH takes the mount out of the tree even while files on it are still open.
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
}

void GiveTo(const std::string& path, unsigned uid, unsigned gid) {
    // lchown changes a symbolic link itself and leaves its target alone.
    if (::lchown(path.c_str(), uid, gid) != 0)
        throw std::runtime_error("cannot hand over " + path);
    if (fs::is_directory(fs::symlink_status(path)))
        for (const auto& entry : fs::recursive_directory_iterator(path))
            if (::lchown(entry.path().c_str(), uid, gid) != 0)
                throw std::runtime_error("cannot hand over " + entry.path().string());
}
