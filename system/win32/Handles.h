#pragma once
#include "system/File.h"
#include <windows.h>

namespace zsys::win32 {

inline HANDLE ToHandle(File::Native native) {
    return reinterpret_cast<HANDLE>(native);
}

inline File::Native ToNative(HANDLE handle) {
    return reinterpret_cast<File::Native>(handle);
}

// What an open handle is: a console or NUL is a character device, an anonymous or
// named pipe a FIFO, a file on disk regular or a directory.
FileKind KindOfHandle(HANDLE handle);
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information);

// The file sharing that stands for our locks: readers share reading and keep writers
// out, a writer shares nothing, and an unlocked opener (a device, a pipe) shares all.
DWORD ShareModeFor(Lock lock);

} // namespace zsys::win32
