// The key loader over arbitrary files: each input is written to a file and loaded.
// A file loads exactly when it holds a length field in 0 ... KeySize and at least
// that many bytes after it; the key is then those bytes and nothing else.
#include "FuzzSupport.h"
#include "engine/EngineError.h"
#include "engine/KeyFile.h"
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

char scratchFolder[] = "/tmp/zandrel-keyfile-fuzz-XXXXXX";

// The one file every input is written to; removed with its folder when the run ends.
std::string ScratchPath() {
    FUZZ_CHECK(::mkdtemp(scratchFolder) != nullptr);
    std::atexit([] {
        ::unlink((std::string(scratchFolder) + "/input.key").c_str());
        ::rmdir(scratchFolder);
    });
    return std::string(scratchFolder) + "/input.key";
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0);
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        FUZZ_CHECK(written > 0);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    FUZZ_CHECK(::close(fd) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ScratchPath();
    static const auto key = std::make_unique<KeyBuffer>();
    WriteFile(path, data, size);

    bool loads = false;
    std::int32_t length = 0;
    if (size >= 4) {
        std::uint32_t field = 0;
        for (int i = 0; i < 4; ++i)
            field |= std::uint32_t{data[i]} << (8 * i);
        length = static_cast<std::int32_t>(field);
        loads = length >= 0 && length <= KeySize && size - 4 >= static_cast<std::size_t>(length);
    }

    key->KeyLength = -1;
    bool loaded = true;
    try {
        LoadKeyFile(path, *key);
    } catch (const EngineError&) {
        loaded = false;
    }
    FUZZ_CHECK(loaded == loads);
    if (loaded) {
        FUZZ_CHECK(key->KeyLength == length);
        FUZZ_CHECK(std::memcmp(key->bytes.data(), data + 4, static_cast<std::size_t>(length)) == 0);
    }
    return 0;
}
