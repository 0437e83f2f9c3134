#pragma once
#include "engine/InputSource.h"
#include "system/File.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The streaming engine's input from an open file, read as the engine asks for it.
// A regular file is read for exactly the size it had when reading began: ending
// early means another program cut it meanwhile, which is a failure (the engine has
// then written the output of every byte read before it); bytes appended meanwhile
// are left unread. A stream (standard input, a pipe, a FIFO) is read to its end.
class FileInputSource : public InputSource, private PositionalInput {
public:
    // `expectedBytes` for a regular file, nothing for a stream: the bytes from the
    // file's position as the source is made (standard input may have been read
    // from), whether they are read in turn or at offsets. `pending` are bytes
    // already taken from the file (a probe of a FIFO); they come first.
    FileInputSource(zsys::File& file, std::optional<std::uint64_t> expectedBytes,
                    std::vector<std::uint8_t> pending = {});

    // Raises SystemError: the file's own read failures, and ErrorKind::Shrunk.
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override;
    // A regular file can be read at any offset, as far as its size at the start.
    const PositionalInput* Positional() const override;

    // The size announced for percentages: the regular file's, or -1 for a stream.
    std::int64_t AnnouncedSize() const;
    // By Read, not at an offset.
    std::uint64_t BytesRead() const { return read_; }

private:
    std::size_t ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const override;
    [[noreturn]] void RaiseShrunk(std::uint64_t at) const;

    zsys::File& file_;
    std::optional<std::uint64_t> expected_;
    std::uint64_t start_ = 0; // a regular file's position as reading began
    std::vector<std::uint8_t> pending_;
    std::size_t pendingUsed_ = 0;
    std::uint64_t read_ = 0;
};

// A named regular file opened for reading under a shared lock, sized as it opens:
// the window's input. Anything else (a device, a FIFO, a folder) is refused with a
// SystemError, since only a file has a size to show progress against.
class RegularFileInput {
public:
    explicit RegularFileInput(const std::string& path);
    RegularFileInput(const RegularFileInput&) = delete;
    RegularFileInput& operator=(const RegularFileInput&) = delete;

    InputSource& Source() { return source_; }
    std::int64_t Size() const { return source_.AnnouncedSize(); }

private:
    zsys::File file_;
    FileInputSource source_;
};
