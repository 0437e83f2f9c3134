#include "platform/BackupName.h"

namespace {

constexpr std::size_t MaxNameBytes = 255;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string BackupName(std::string_view path) {
    std::string_view name = path;
    if (const auto separator = name.find_last_of("/\\"); separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);

    if (name.size() > MaxNameBytes) {
        // Step back to the start of the character the cut would split; a UTF-8
        // character has at most three continuation bytes, so a longer run is not
        // UTF-8 and is cut where it stands.
        std::size_t cut = MaxNameBytes;
        std::size_t steps = 0;
        while (cut > 0 && steps < 3 && IsContinuationByte(name[cut])) {
            --cut;
            ++steps;
        }
        if (IsContinuationByte(name[cut]))
            cut = MaxNameBytes;
        name = name.substr(0, cut);
    }
    std::string backup(name);
    backup += ".BAK";
    return backup;
}
