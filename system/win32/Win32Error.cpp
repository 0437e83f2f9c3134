/*
 * Turns a Windows error code into a thrown SystemError. KindOf sorts the code into a portable
 * kind, ReasonFor words it from that kind or falls back to the system's own message, and Raise
 * joins both with the file and position. RaiseLast reads the thread's last error, so it has to run
 * before another API call can overwrite it.
 */
#include "system/win32/Win32Error.h"
#include "system/win32/Text.h"
#include <windows.h>

namespace zsys::win32 {

ErrorKind KindOf(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
        return ErrorKind::NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return ErrorKind::AlreadyExists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return ErrorKind::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return ErrorKind::InUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ErrorKind::NoSpace;
    case ERROR_FILE_TOO_LARGE:
        return ErrorKind::FileTooLarge;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ErrorKind::OutOfMemory;
    default:
        return ErrorKind::Other;
    }
}

namespace {

std::string SystemMessage(unsigned long error) {
    wchar_t* text = nullptr;
    // The system allocates the text and stores its address through the cast pointer, so LocalFree
    // must release it. Inserts are ignored because no arguments are passed for a message's %1.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? Narrow(text, length) : std::string();
    ::LocalFree(text);
    // System messages end in a full stop and a line break: "The handle is invalid.\r\n" loses its
    // last three characters.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "system error " + std::to_string(error) : message;
}

std::string ReasonFor(unsigned long error) {
    switch (KindOf(error)) {
    case ErrorKind::NotFound:
        return "No such file or directory";
    case ErrorKind::AlreadyExists:
        return "File exists";
    case ErrorKind::AccessDenied:
        return "Permission denied";
    case ErrorKind::InUse:
        return "is in use by another operation";
    case ErrorKind::NoSpace:
        return "No space left on device";
    case ErrorKind::FileTooLarge:
        return "File too large";
    case ErrorKind::OutOfMemory:
        return "Cannot allocate memory";
    default:
        break;
    }
    // KindOf gives both of these Other, so they are told apart by code before the system's text is
    // used.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA)
        return "Broken pipe";
    return SystemMessage(error);
}

} // namespace

void Raise(unsigned long error, const std::string& file, std::optional<std::uint64_t> position) {
    throw SystemError(KindOf(error), file, ReasonFor(error), position);
}

void RaiseLast(const std::string& file, std::optional<std::uint64_t> position) {
    Raise(::GetLastError(), file, position);
}

} // namespace zsys::win32
