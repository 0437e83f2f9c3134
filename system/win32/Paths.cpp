#include "system/Paths.h"
#include "system/UsablePath.h"
#include "system/win32/Handles.h"
#include "system/win32/Text.h"
#include "system/win32/Win32Error.h"
#include <vector>

namespace zsys {

namespace {

// NUL, CON, COM1, "nul.txt" and their kin name devices in every folder: the full
// path of such a name is the device's own, \\.\NUL.
bool NamesADevice(const std::wstring& path) {
    const DWORD length = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return false;
    std::vector<wchar_t> full(length);
    if (::GetFullPathNameW(path.c_str(), length, full.data(), nullptr) == 0)
        return false;
    return std::wstring_view(full.data()).starts_with(L"\\\\.\\");
}

} // namespace

std::optional<EntryStatus> StatusOf(const std::string& path, Links links) {
    if (!IsUsablePath(path))
        return std::nullopt;
    const std::wstring wide = win32::Widen(path);
    if (NamesADevice(wide))
        return EntryStatus{FileKind::Device, {}, false, true};
    // No access asked for: examining an entry conflicts with nobody's sharing.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS |
                        (links == Links::DoNotFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE handle = ::CreateFileW(wide.c_str(), 0, win32::ShareModeFor(Lock::None), nullptr,
                                  OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    EntryStatus entry;
    entry.kind = win32::KindOfHandle(handle);
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(handle, &information)) {
        entry.identity = win32::IdentityOf(information);
        entry.symbolicLink = links == Links::DoNotFollow &&
                             (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        entry.writable = !(information.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    }
    ::CloseHandle(handle);
    return entry;
}

// Someone holds the file when even reading it without sharing is refused for a
// sharing violation: any opener that reads or writes it conflicts with that.
bool HeldByAnOperation(const std::string& path) {
    if (!IsUsablePath(path))
        return false;
    HANDLE handle = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

void RenameNoReplace(const std::string& from, const std::string& to) {
    RequireUsablePath(from);
    RequireUsablePath(to);
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing `to` itself.
    if (!::MoveFileExW(win32::Widen(from).c_str(), win32::Widen(to).c_str(), 0))
        win32::RaiseLast(from);
}

void RemoveEntry(const std::string& path) {
    RequireUsablePath(path);
    if (!::DeleteFileW(win32::Widen(path).c_str()))
        win32::RaiseLast(path);
}

namespace {

// Both the slash and the backslash end a component; "C:\" is a folder of its own.
std::size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

std::size_t RootLength(const std::string& path) {
    const bool drive = path.size() >= 2 && path[1] == ':';
    const std::size_t start = drive ? 2 : 0;
    return path.size() > start && (path[start] == '/' || path[start] == '\\') ? start + 1 : start;
}

} // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t separator = LastSeparator(path);
    const std::size_t root = RootLength(path);
    if (separator == std::string::npos)
        return root == 2 ? path.substr(0, 2) : ".";
    if (separator < root)
        return path.substr(0, root);
    return path.substr(0, separator);
}

std::string LastComponent(const std::string& path) {
    const std::size_t separator = LastSeparator(path);
    if (separator == std::string::npos)
        return path.substr(RootLength(path));
    return path.substr(separator + 1);
}

// NTFS journals its folder entries itself; a folder has no data of its own to
// flush here.
void SyncFolder(const std::string&) {}

} // namespace zsys
