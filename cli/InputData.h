#pragma once
#include "system/File.h"
#include "system/LargeBuffer.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The whole input of an operation in memory, read with read() (never mapped, so a
// file cut short under the tool cannot crash it), under a shared lock: other readers
// are welcome, a writer holding the file is refused. A regular file is read into one
// buffer of its size; standard input, pipes and FIFOs are read to their end into
// memory that grows without copying. A named device is refused (it may never end),
// and a named FIFO is opened without waiting for a writer. The constructor only opens
// and checks, so that a missing input is reported before anything else happens; Load
// brings the bytes in.
class InputData {
public:
    // `path` "-" is standard input. Raises SystemError.
    explicit InputData(const std::string& path);

    // Raises SystemError when a read fails or a regular file turns out shorter than it
    // was when reading began (another program cut it meanwhile).
    void Load();
    std::span<const std::uint8_t> Bytes() const { return {buffer_.Data(), size_}; }
    // Set when the input is a regular file, so that an output onto it can be refused.
    std::optional<zsys::FileIdentity> Identity() const { return identity_; }
    const std::string& Name() const { return file_.Name(); }

private:
    void ReadFile(std::size_t expected);
    void ReadToEnd();
    bool FifoHasAWriter();

    zsys::File file_;
    bool regular_ = false;
    bool namedFifo_ = false; // opened non-blocking; cleared once a writer is known
    std::optional<zsys::FileIdentity> identity_;
    zsys::LargeBuffer buffer_;
    std::size_t size_ = 0;
};
