#include "keyfile/KeyFileStore.h"
#include "engine/EngineError.h"
#include "system/Paths.h"
#include "system/SecureRandom.h"
#include <vector>

void GenerateKey(KeyBuffer& key) {
    GenerateKey(key, zsys::FillSecureRandom);
}

void WriteKeyFile(zsys::File& file, const KeyBuffer& key) {
    const std::vector<std::uint8_t> bytes = SerializeKey(key);
    file.Write(bytes.data(), bytes.size());
}

namespace {

// On disk before we return, so a crash cannot leave half a key behind, nor lose
// the name of a whole one.
void WriteAndSync(zsys::File& file, const KeyBuffer& key, const std::string& path) {
    WriteKeyFile(file, key);
    file.Sync();
    file.Close();
    zsys::SyncFolder(zsys::FolderOf(path));
}

} // namespace

void SaveKeyFile(const std::string& path, const KeyBuffer& key) {
    // A key is a secret: a file that is written over becomes owner-only as well.
    zsys::File file = zsys::File::Create(path, zsys::Lock::Exclusive, 0600);
    WriteAndSync(file, key, path);
}

void CreateKeyFile(const std::string& path, const KeyBuffer& key) {
    zsys::File file = zsys::File::CreateNew(path, zsys::Lock::Exclusive, 0600);
    WriteAndSync(file, key, path);
}

void LoadKeyFile(const std::string& path, KeyBuffer& key) {
    key.KeyLength = 0;
    zsys::File file = zsys::File::Open(path, zsys::Access::Read, zsys::Lock::Shared);
    // A FIFO or a device would stall or never end; refused before a byte is read.
    const zsys::FileKind kind = file.Kind();
    if (kind == zsys::FileKind::Device)
        throw zsys::SystemError(zsys::ErrorKind::IsDevice, path, "is a device, not a key file");
    if (kind != zsys::FileKind::Regular)
        throw zsys::SystemError(zsys::ErrorKind::NotRegular, path, "is not a regular file");
    try {
        std::vector<std::uint8_t> bytes(KeyLengthFieldBytes);
        bytes.resize(file.Read(bytes.data(), bytes.size()));
        const auto length = static_cast<std::size_t>(ParseKeyLength(bytes));
        bytes.resize(KeyLengthFieldBytes + length);
        bytes.resize(KeyLengthFieldBytes + file.Read(bytes.data() + KeyLengthFieldBytes, length));
        ParseKey(bytes, key);
    } catch (const EngineError& error) {
        throw error.InFile(path);
    }
}
