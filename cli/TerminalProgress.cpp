/*
 * Draws a progress line that overwrites itself on standard error. The Show methods only store the
 * latest figures; PumpEvents does the drawing, so nothing appears until it is called. The
 * destructor wipes the line if one was drawn.
 */
#include "cli/TerminalProgress.h"
#include "rules/Utf8Cut.h"
#include "system/File.h"
#include "system/Paths.h"
#include <algorithm>
#include <cstdio>

TerminalProgress::TerminalProgress(std::string label, std::int64_t inputBytes)
    : label_(std::move(label)), inputBytes_(inputBytes), start_(Clock::now()) {}

TerminalProgress::~TerminalProgress() {
    if (drawn_)
        zsys::WriteToStandardError("\r\033[K");
}

void TerminalProgress::ShowPercent(int percent) {
    percent_ = percent;
}

void TerminalProgress::ShowProcessed(std::int64_t inputBytes) {
    processed_ = inputBytes;
}

void TerminalProgress::PumpEvents() {
    Clock::time_point now = Clock::now();
    // The first call draws at once; lastDraw_ has no meaning before that.
    if (!drawn_ || now - lastDraw_ >= RedrawInterval)
        Draw(now);
}

void TerminalProgress::Draw(Clock::time_point now) {
    double seconds = std::chrono::duration<double>(now - start_).count();
    const bool sized = inputBytes_ >= 0;
    // With a known size the bytes come from the percentage: 42% of 200 MiB is 84 MiB, which after
    // 0.5 s shows as 168.0 MiB/s.
    const double doneBytes = sized ? static_cast<double>(inputBytes_) * percent_ / 100.0
                                   : static_cast<double>(processed_);
    char speed[32] = "";
    if (seconds > 0.05 && doneBytes > 0)
        std::snprintf(speed, sizeof speed, "  %.1f MiB/s", doneBytes / seconds / (1 << 20));
    char line[160];
    const int length = sized ? std::snprintf(line, sizeof line, "\r%s %3d%%%s\033[K",
                                             label_.c_str(), percent_, speed)
                             : std::snprintf(line, sizeof line, "\r%s  %.1f MiB%s\033[K",
                                             label_.c_str(), doneBytes / (1 << 20), speed);
    // snprintf returns the length the whole text needed, so a cut line is limited to the 159
    // characters in the buffer.
    if (length > 0)
        zsys::WriteToStandardError(std::string(
            line, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1)));
    drawn_ = true;
    lastDraw_ = now;
}

bool ShouldShowProgress(bool quiet, bool outputOnTerminal) {
    return !quiet && !outputOnTerminal && zsys::StandardErrorIsTerminal();
}

std::string ShortFileName(const std::string& path, std::size_t limit) {
    const std::string name = zsys::LastComponent(path);
    if (name.size() <= limit)
        return name;
    // The dots come on top of `limit`: 32 allows up to 35 bytes.
    return std::string(CutUtf8(name, limit)) + "...";
}
