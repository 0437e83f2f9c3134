// The key parser over arbitrary bytes. They hold a key exactly when they start with
// a length field in 0 ... KeySize and at least that many bytes follow it; the key is
// then those bytes and nothing else, and what the parser accepts it writes back the
// same.
#include "engine/EngineError.h"
#include "engine/KeyFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto key = std::make_unique<KeyBuffer>();

    bool holdsKey = false;
    std::int32_t length = 0;
    if (size >= 4) {
        std::uint32_t field = 0;
        for (int i = 0; i < 4; ++i)
            field |= std::uint32_t{data[i]} << (8 * i);
        length = static_cast<std::int32_t>(field);
        holdsKey = length >= 0 && length <= KeySize && size - 4 >= static_cast<std::size_t>(length);
    }

    key->KeyLength = -1;
    bool parsed = true;
    try {
        ParseKey({data, size}, *key);
    } catch (const EngineError&) {
        parsed = false;
        FUZZ_CHECK(key->KeyLength == 0);
    }
    FUZZ_CHECK(parsed == holdsKey);
    if (parsed) {
        FUZZ_CHECK(key->KeyLength == length);
        FUZZ_CHECK(std::memcmp(key->bytes.data(), data + 4, static_cast<std::size_t>(length)) == 0);
        const std::vector<std::uint8_t> written = SerializeKey(*key);
        FUZZ_CHECK(written.size() == 4 + static_cast<std::size_t>(length));
        FUZZ_CHECK(std::memcmp(written.data(), data, written.size()) == 0);
    }
    return 0;
}
