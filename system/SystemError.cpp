/*
 * Composes a failed operation's message and keeps its parts for the accessors.
 */
#include "system/SystemError.h"

namespace zsys {

// The base is initialised first, so it reads both strings before they are moved from.
SystemError::SystemError(ErrorKind kind, std::string file, std::string reason,
                         std::optional<std::uint64_t> position)
    : std::runtime_error(file + ": " + reason), kind_(kind), file_(std::move(file)),
      reason_(std::move(reason)), position_(position) {}

} // namespace zsys
