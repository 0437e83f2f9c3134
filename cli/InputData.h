#pragma once
#include "FileIdentity.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The whole input of an operation in memory. A regular file is mapped; standard
// input, pipes and devices are read to their end into memory that grows without
// copying. Open only opens and checks, so that a missing input is reported before
// anything else happens; Load brings the bytes in.
class InputData {
public:
    // `path` "-" is standard input. Raises CliError.
    explicit InputData(std::string path);
    ~InputData();
    InputData(const InputData&) = delete;
    InputData& operator=(const InputData&) = delete;

    void Load();
    std::span<const std::uint8_t> Bytes() const { return {data_, size_}; }
    // Set when the input is a regular file, so that an output onto it can be refused.
    std::optional<FileIdentity> Identity() const { return identity_; }
    const std::string& Name() const { return name_; }

private:
    void Map(std::size_t size);
    void ReadToEnd();

    std::string name_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool regular_ = false;
    std::size_t fileSize_ = 0;
    std::optional<FileIdentity> identity_;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mappedBytes_ = 0; // what munmap must release
};
