#pragma once
#include "BufferedSink.h"
#include <string>

// The engine's output sink for a file descriptor, buffered. Raises CliError naming
// `name` when a write fails.
class BufferedFileSink : public BufferedSink {
public:
    BufferedFileSink(int fd, std::string name);

private:
    void WriteOut(const void* bytes, std::size_t count) override;

    int fd_;
    std::string name_;
};
