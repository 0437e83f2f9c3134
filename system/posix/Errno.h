#pragma once
#include "system/File.h"
#include "system/SystemError.h"
#include <optional>
#include <string>

namespace zsys::posix {

ErrorKind KindOf(int error);
// The kind of file a stat mode describes.
FileKind KindOfMode(unsigned mode);
// The error of a failed call: its kind from the number, strerror as the reason.
[[noreturn]] void Raise(int error, const std::string& file,
                        std::optional<std::uint64_t> position = std::nullopt);

} // namespace zsys::posix
