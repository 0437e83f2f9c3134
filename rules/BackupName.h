#pragma once
#include <string>
#include <string_view>

// The backup name of a path: its last component ("\" and "/" both end one)
// without the extension (from the last "."), cut to at most 255 bytes without
// splitting a UTF-8 character, followed by ".BAK". A bare relative name: it
// resolves against the current directory.
std::string BackupName(std::string_view path);
