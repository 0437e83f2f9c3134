#pragma once
#include "engine/Sinks.h"
#include <chrono>
#include <cstdint>
#include <string>

// One status line on standard error, "encrypting data.bin  42%  180.5 MiB/s", or
// for a stream of unknown size "encrypting standard input  12.0 MiB  180.5 MiB/s",
// redrawn at most a few times a second and wiped when the operation ends. The
// speed is that of the input: the share done times the input size (or the bytes
// consumed), per second.
class TerminalProgress : public ProgressSink {
public:
    static constexpr std::chrono::milliseconds RedrawInterval{250};

    // `inputBytes` is the input's size, or -1 when it is not known.
    TerminalProgress(std::string label, std::int64_t inputBytes);
    ~TerminalProgress() override;

    void ShowPercent(int percent) override;
    void PumpEvents() override;
    void ShowProcessed(std::int64_t inputBytes) override;

private:
    using Clock = std::chrono::steady_clock;
    void Draw(Clock::time_point now);

    std::string label_;
    std::int64_t inputBytes_;
    int percent_ = 0;
    std::int64_t processed_ = 0; // when the size is not known
    bool drawn_ = false;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
};

// Whether to show progress: standard error is a terminal, --quiet was not given,
// and the output does not go to a terminal. On a terminal the output is its own
// progress, and where both streams share one, the line's erase at the end would
// wipe what the output has put on the terminal's last row.
bool ShouldShowProgress(bool quiet, bool outputOnTerminal);

// The last path component, cut to `limit` bytes without splitting a UTF-8 character.
std::string ShortFileName(const std::string& path, std::size_t limit = 32);
