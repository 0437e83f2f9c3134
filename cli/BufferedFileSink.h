#pragma once
#include "Sinks.h"
#include <memory>
#include <string>

// The engine's output sink for a file descriptor. Small chunks are gathered into
// one buffer and large ones written straight through, so the file sees few large
// writes. Raises CliError naming `name` when a write fails.
class BufferedFileSink : public OutputSink {
public:
    static constexpr std::size_t kCapacity = 1 << 20;

    BufferedFileSink(int fd, std::string name);
    void Write(const void* bytes, std::size_t count) override;
    void Flush();

private:
    void WriteAll(const char* bytes, std::size_t count);

    int fd_;
    std::string name_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};
