#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// What kind of input the engine refused.
enum class EngineErrorKind {
    KeyFormat,   // a key file's bytes do not hold a key
    KeyLength,   // a key length outside 0 ... KeySize
    CipherText,  // a cipher text that does not decode
    Unencodable, // an input byte the key cannot reach
    Other,
};

// Every failure of the engine is raised as this type: a kind, the message, the byte
// position where one applies and the file it concerns, which the engine itself never
// knows (it sees bytes only): whoever fed it the file adds the name with InFile.
// The window shows its own fixed texts; the command-line tool builds its line from
// the fields.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& message)
        : EngineError(EngineErrorKind::Other, message) {}
    EngineError(EngineErrorKind kind, std::string message,
                std::optional<std::uint64_t> position = std::nullopt, std::string file = {})
        : std::runtime_error(file.empty() ? message : file + ": " + message), kind_(kind),
          message_(std::move(message)), position_(position), file_(std::move(file)) {}

    EngineErrorKind Kind() const { return kind_; }
    const std::string& Message() const { return message_; }
    std::optional<std::uint64_t> Position() const { return position_; }
    const std::string& File() const { return file_; }

    // The same failure, told as one of `file`.
    EngineError InFile(std::string file) const {
        return EngineError(kind_, message_, position_, std::move(file));
    }

private:
    EngineErrorKind kind_;
    std::string message_;
    std::optional<std::uint64_t> position_;
    std::string file_;
};
