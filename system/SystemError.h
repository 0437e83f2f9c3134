#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace zsys {

// What went wrong, in terms a front end can choose its words by.
enum class ErrorKind {
    NotFound,
    AlreadyExists,
    AccessDenied,
    InUse, // another operation holds the file
    IsDirectory,
    IsDevice,   // a character or block device where a file belongs
    NotRegular, // some other non-regular file where a regular one belongs
    Shrunk,     // the file became shorter while it was read
    NoSpace,
    FileTooLarge, // beyond the file-size limit or the file system's largest file
    StreamClosed, // a standard stream that was closed when the program started
    OutOfMemory,
    Other,
};

// A failed operating-system operation: its kind, the file it concerns (as the caller
// named it; "-" for a standard stream), the byte position where one applies, and the
// reason in words. what() is "file: reason".
class SystemError : public std::runtime_error {
public:
    SystemError(ErrorKind kind, std::string file, std::string reason,
                std::optional<std::uint64_t> position = std::nullopt);

    ErrorKind Kind() const { return kind_; }
    const std::string& File() const { return file_; }
    const std::string& Reason() const { return reason_; }
    std::optional<std::uint64_t> Position() const { return position_; }

private:
    ErrorKind kind_;
    std::string file_;
    std::string reason_;
    std::optional<std::uint64_t> position_;
};

} // namespace zsys
