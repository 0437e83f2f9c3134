#pragma once
#include "FileIdentity.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The whole input of an operation in memory, read with read() (never mapped, so a
// file cut short under the tool cannot crash it). A regular file is read into one
// buffer of its size; standard input, pipes and FIFOs are read to their end into
// memory that grows without copying. A named device is refused (it may never end),
// and a named FIFO is opened without waiting for a writer. The constructor only
// opens and checks, so that a missing input is reported before anything else
// happens; Load brings the bytes in.
class InputData {
public:
    // `path` "-" is standard input. Raises CliError.
    explicit InputData(std::string path);
    ~InputData();
    InputData(const InputData&) = delete;
    InputData& operator=(const InputData&) = delete;

    // Raises CliError when a read fails or a regular file turns out shorter than it
    // was when reading began (another program cut it meanwhile).
    void Load();
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }
    // Set when the input is a regular file, so that an output onto it can be refused.
    std::optional<FileIdentity> Identity() const { return identity_; }
    const std::string& Name() const { return name_; }

private:
    void Allocate(std::size_t capacity);
    void ReadFile(std::size_t expected);
    void ReadToEnd();
    bool FifoHasAWriter();
    bool ClearNonBlocking();

    std::string name_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool regular_ = false;
    bool namedFifo_ = false; // opened non-blocking; cleared once a writer is known
    std::optional<FileIdentity> identity_;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mappedBytes_ = 0; // what munmap must release
};
