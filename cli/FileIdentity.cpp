/*
 * Any stat failure, not only a missing file, gives nullopt.
 */
#include "FileIdentity.h"

std::optional<FileIdentity> IdentityOfPath(const char* path) {
    struct stat status;
    if (::stat(path, &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity::Of(status);
}
