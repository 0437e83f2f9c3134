#pragma once
#include "system/SystemError.h"
#include <optional>
#include <string>

namespace zsys::win32 {

// `error` is a GetLastError() code.
ErrorKind KindOf(unsigned long error);
// The error of a failed call: its kind from the code, the reason in the words the
// POSIX build uses for the same kind, so that messages read alike on both.
[[noreturn]] void Raise(unsigned long error, const std::string& file,
                        std::optional<std::uint64_t> position = std::nullopt);
[[noreturn]] void RaiseLast(const std::string& file,
                            std::optional<std::uint64_t> position = std::nullopt);

} // namespace zsys::win32
