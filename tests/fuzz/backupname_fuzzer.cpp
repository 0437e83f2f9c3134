// The backup name of arbitrary paths: always a bare name ending in ".BAK", at most
// 255 bytes before it, and for a path in valid UTF-8 exactly the last component's
// stem cut at the last character boundary that keeps it within 255 bytes.
#include "rules/BackupName.h"
#include "tests/fuzz/FuzzSupport.h"
#include <string_view>

namespace {

// Length of the UTF-8 sequence starting at `at`, or 0 when none starts there.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length;
    std::uint32_t point;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, point = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, point = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, point = lead & 0x07;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80)
            return 0;
        point = point << 6 | (c & 0x3F);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    return overlong || surrogate || point > 0x10FFFF ? 0 : length;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string_view Stem(std::string_view path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            start = i + 1;
    std::string_view name = path.substr(start);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const std::string backup = BackupName(path);

    FUZZ_CHECK(backup.size() >= 4 && backup.size() <= 255 + 4);
    FUZZ_CHECK(backup.ends_with(".BAK"));
    FUZZ_CHECK(backup.find_first_of("/\\") == std::string::npos);
    const std::string_view kept = std::string_view(backup).substr(0, backup.size() - 4);
    const std::string_view stem = Stem(path);
    FUZZ_CHECK(stem.starts_with(kept));

    if (IsUtf8(path)) {
        FUZZ_CHECK(IsUtf8(backup));
        // Nothing more could be kept without splitting a character or passing 255.
        std::size_t longest = 0;
        for (std::size_t at = 0; at < stem.size();) {
            const std::size_t next = at + SequenceLength(stem, at);
            if (next > 255)
                break;
            longest = at = next;
        }
        FUZZ_CHECK(kept.size() == longest);
    }
    return 0;
}
