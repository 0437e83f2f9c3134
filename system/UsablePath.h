#pragma once
#include "system/SystemError.h"
#include <string>

namespace zsys {

// A path with a NUL in it would silently name a shorter path in every system call.
inline bool IsUsablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

inline void RequireUsablePath(const std::string& path) {
    if (!IsUsablePath(path))
        throw SystemError(ErrorKind::NotFound, path, "is no usable file name");
}

} // namespace zsys
