#include "system/File.h"
#include "system/UsablePath.h"
#include "system/win32/Handles.h"
#include "system/win32/PrivateAccess.h"
#include "system/win32/Text.h"
#include "system/win32/Win32Error.h"
#include <algorithm>
#include <fcntl.h>
#include <io.h>

namespace zsys {

namespace {

using win32::RaiseLast;
using win32::ToHandle;
using win32::ToNative;

// Which standard streams had no handle when the program started (bit per stream).
int closedAtStart = 0;

// ReadFile and WriteFile count in 32 bits.
constexpr std::size_t LargestTransfer = 1u << 30;

HANDLE StandardHandle(DWORD which) {
    HANDLE handle = ::GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void RefuseDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::Widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw SystemError(ErrorKind::IsDirectory, path, "is a directory");
}

HANDLE OpenChecked(const std::string& path, DWORD access, DWORD disposition, Lock lock,
                   SECURITY_ATTRIBUTES* security) {
    RequireUsablePath(path);
    RefuseDirectory(path);
    HANDLE handle = ::CreateFileW(win32::Widen(path).c_str(), access, win32::ShareModeFor(lock),
                                  security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        RaiseLast(path);
    return handle;
}

} // namespace

namespace win32 {

FileKind KindOfHandle(HANDLE handle) {
    switch (::GetFileType(handle) & ~DWORD{FILE_TYPE_REMOTE}) {
    case FILE_TYPE_CHAR:
        return FileKind::Device;
    case FILE_TYPE_PIPE:
        return FileKind::Fifo;
    case FILE_TYPE_DISK: {
        BY_HANDLE_FILE_INFORMATION information{};
        if (::GetFileInformationByHandle(handle, &information) &&
            (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return FileKind::Directory;
        return FileKind::Regular;
    }
    default:
        return FileKind::Other;
    }
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                information.nFileIndexLow};
}

DWORD ShareModeFor(Lock lock) {
    switch (lock) {
    case Lock::Shared:
        return FILE_SHARE_READ;
    case Lock::Exclusive:
        return 0;
    case Lock::None:
        break;
    }
    return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}

} // namespace win32

void File::CloseNative(Native handle) noexcept {
    ::CloseHandle(ToHandle(handle));
}

File File::Open(const std::string& path, Access access, Lock lock) {
    const DWORD rights = access == Access::Read    ? GENERIC_READ
                         : access == Access::Write ? GENERIC_WRITE
                                                   : GENERIC_READ | GENERIC_WRITE;
    return File(ToNative(OpenChecked(path, rights, OPEN_EXISTING, lock, nullptr)), path, true);
}

// Windows has no named pipes in the file system to wait on.
File File::OpenPipeForReading(const std::string& path, Lock lock) {
    return Open(path, Access::Read, lock);
}

File File::Create(const std::string& path, Lock lock, std::optional<unsigned> permissions) {
    // OPEN_ALWAYS, not CREATE_ALWAYS: the emptying waits until the share mode has kept
    // everyone else out, so a file held by someone else loses nothing.
    std::unique_ptr<win32::PrivateAccess> privateAccess =
        permissions ? win32::PrivateAccess::For(*permissions) : nullptr;
    const DWORD rights = GENERIC_READ | GENERIC_WRITE | (privateAccess ? WRITE_DAC : 0);
    HANDLE handle = OpenChecked(path, rights, OPEN_ALWAYS, lock,
                                privateAccess ? privateAccess->Attributes() : nullptr);
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    File file(ToNative(handle), path, true);
    // A new file has the DACL it was created with; one that existed keeps its old
    // DACL unless we replace it.
    if (privateAccess && existed && !privateAccess->ApplyTo(ToHandle(file.handle_)))
        RaiseLast(path);
    file.Truncate(0);
    return file;
}

File File::CreateNew(const std::string& path, Lock lock, std::optional<unsigned> permissions) {
    // CREATE_NEW fails on any existing entry, a symbolic link or a junction included,
    // and so never opens a file through one.
    std::unique_ptr<win32::PrivateAccess> privateAccess =
        permissions ? win32::PrivateAccess::For(*permissions) : nullptr;
    return File(ToNative(OpenChecked(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, lock,
                                     privateAccess ? privateAccess->Attributes() : nullptr)),
                path, true);
}

File File::StandardInput(std::string name) {
    if (closedAtStart & 1)
        throw SystemError(ErrorKind::StreamClosed, name, "is closed");
    return File(ToNative(StandardHandle(STD_INPUT_HANDLE)), std::move(name), false);
}

File File::StandardOutput(std::string name) {
    if (closedAtStart & 2)
        throw SystemError(ErrorKind::StreamClosed, name, "is closed");
    return File(ToNative(StandardHandle(STD_OUTPUT_HANDLE)), std::move(name), false);
}

FileKind File::Kind() const {
    return win32::KindOfHandle(ToHandle(handle_));
}

bool File::IsTerminal() const {
    DWORD mode = 0;
    return ::GetConsoleMode(ToHandle(handle_), &mode) != 0;
}

FileIdentity File::Identity() const {
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(ToHandle(handle_), &information))
        return win32::IdentityOf(information);
    // Wine hands a redirected standard stream over as a bare Unix descriptor that
    // answers no questions about its file. Such a file is taken as one of its own,
    // equal to no other: a volume serial of all ones is never given out.
    if (::GetLastError() == ERROR_INVALID_HANDLE && Kind() == FileKind::Regular)
        return {~std::uint64_t{0}, static_cast<std::uint64_t>(handle_)};
    RaiseLast(name_);
}

std::uint64_t File::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(ToHandle(handle_), &size))
        RaiseLast(name_);
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::uint64_t File::Seek(std::int64_t offset, SeekFrom from) {
    const DWORD method = from == SeekFrom::Begin     ? FILE_BEGIN
                         : from == SeekFrom::Current ? FILE_CURRENT
                                                     : FILE_END;
    LARGE_INTEGER distance{}, position{};
    distance.QuadPart = offset;
    if (!::SetFilePointerEx(ToHandle(handle_), distance, &position, method))
        RaiseLast(name_);
    return static_cast<std::uint64_t>(position.QuadPart);
}

std::size_t File::ReadSome(void* buffer, std::size_t count) {
    DWORD got = 0;
    if (::ReadFile(ToHandle(handle_), buffer, static_cast<DWORD>(std::min(count, LargestTransfer)),
                   &got, nullptr))
        return got;
    const DWORD error = ::GetLastError();
    // A pipe whose writer has gone has simply ended.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        return 0;
    win32::Raise(error, name_);
}

// A synchronous handle reads at the offset an OVERLAPPED names, whatever its
// position, so threads may share it.
std::size_t File::ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const {
    std::uint8_t* const bytes = into.data();
    const std::size_t count = into.size();
    std::size_t done = 0;
    while (done < count) {
        OVERLAPPED at{};
        const std::uint64_t from = offset + done;
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD got = 0;
        if (!::ReadFile(ToHandle(handle_), bytes + done,
                        static_cast<DWORD>(std::min(count - done, LargestTransfer)), &got, &at)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF || done > 0)
                break;
            win32::Raise(error, name_, from);
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::optional<std::size_t> File::ReadNow(void* buffer, std::size_t count) {
    HANDLE handle = ToHandle(handle_);
    if (::GetFileType(handle) != FILE_TYPE_PIPE)
        return ReadSome(buffer, count);
    DWORD available = 0;
    if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE)
            return 0;
        win32::Raise(error, name_);
    }
    if (available == 0)
        return std::nullopt;
    return ReadSome(buffer, std::min<std::size_t>(count, available));
}

// Our handles are never opened for overlapped use, so they always block.
void File::SetBlocking() {}

void File::Write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        DWORD put = 0;
        if (!::WriteFile(ToHandle(handle_), bytes,
                         static_cast<DWORD>(std::min(count, LargestTransfer)), &put, nullptr))
            RaiseLast(name_, written_);
        if (put == 0)
            throw SystemError(ErrorKind::Other, name_, "nothing could be written", written_);
        bytes += put;
        count -= put;
        written_ += put;
    }
}

void File::WriteAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at{};
        const std::uint64_t from = offset + done;
        at.Offset = static_cast<DWORD>(from);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        DWORD put = 0;
        if (!::WriteFile(ToHandle(handle_), bytes.data() + done,
                         static_cast<DWORD>(std::min(bytes.size() - done, LargestTransfer)), &put,
                         &at))
            RaiseLast(name_, from);
        if (put == 0)
            throw SystemError(ErrorKind::Other, name_, "nothing could be written", from);
        done += put;
    }
}

void File::Truncate(std::uint64_t size) {
    // SetEndOfFile cuts at the file pointer; the pointer is put back afterwards, as
    // ftruncate leaves it alone.
    const std::uint64_t position = Seek(0, SeekFrom::Current);
    Seek(static_cast<std::int64_t>(size), SeekFrom::Begin);
    if (!::SetEndOfFile(ToHandle(handle_)))
        RaiseLast(name_);
    Seek(static_cast<std::int64_t>(position), SeekFrom::Begin);
}

void File::SetPermissions(unsigned permissions) {
    std::unique_ptr<win32::PrivateAccess> privateAccess = win32::PrivateAccess::For(permissions);
    if (privateAccess && !privateAccess->ApplyTo(ToHandle(handle_)))
        RaiseLast(name_);
}

void File::Sync() {
    if (!::FlushFileBuffers(ToHandle(handle_)))
        RaiseLast(name_);
}

void File::Close() {
    const Native handle = handle_;
    handle_ = NoHandle;
    if (handle == NoHandle || !owned_)
        return;
    if (!::CloseHandle(ToHandle(handle)))
        RaiseLast(name_);
}

void ReserveStandardStreams() {
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int index = 0; index < 3; ++index)
        if (StandardHandle(streams[index]) == nullptr)
            closedAtStart |= 1 << index;
    // Pipes carry bytes unchanged: no CR before LF, no end at 0x1A, in what the C
    // library writes (help and usage texts) as in what we write ourselves.
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    // The progress line redraws itself with terminal sequences, which a console
    // understands once asked to.
    HANDLE error = StandardHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error != nullptr && ::GetConsoleMode(error, &mode))
        ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool StandardOutputWasClosed() {
    return (closedAtStart & 2) != 0;
}

bool StandardErrorIsTerminal() {
    HANDLE error = StandardHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return error != nullptr && ::GetConsoleMode(error, &mode) != 0;
}

void WriteToStandardError(const std::string& text) {
    HANDLE error = StandardHandle(STD_ERROR_HANDLE);
    if (error == nullptr || text.empty())
        return;
    DWORD mode = 0;
    if (::GetConsoleMode(error, &mode)) {
        // A console shows UTF-16 correctly whatever its code page; UTF-8 bytes only
        // in code page 65001.
        const std::wstring wide = win32::Widen(text);
        DWORD put = 0;
        ::WriteConsoleW(error, wide.data(), static_cast<DWORD>(wide.size()), &put, nullptr);
        return;
    }
    const char* data = text.data();
    std::size_t count = text.size();
    while (count > 0) {
        DWORD put = 0;
        if (!::WriteFile(error, data, static_cast<DWORD>(std::min(count, LargestTransfer)), &put,
                         nullptr) ||
            put == 0)
            return;
        data += put;
        count -= put;
    }
}

} // namespace zsys
