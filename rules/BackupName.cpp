#include "rules/BackupName.h"
#include "rules/Utf8Cut.h"

std::string BackupName(std::string_view path) {
    std::string_view name = path;
    if (const auto separator = name.find_last_of("/\\"); separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    std::string backup(CutUtf8(name, 255));
    backup += ".BAK";
    return backup;
}
