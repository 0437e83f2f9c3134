#pragma once
#include "engine/Sinks.h"

#include <chrono>
#include <functional>

class QProgressBar;

// The main window's view of a running operation. The bar is repainted only when the
// percentage it shows changes; pending events are handled at frame rate, at the first
// report point and then whenever PumpInterval has passed, so the window stays just as
// responsive while a report point costs little more than a clock reading.
class WindowProgressSink : public ProgressSink {
public:
    static constexpr std::chrono::milliseconds PumpInterval{15};

    // `beforePump` runs before every event pump (the output file is brought up to
    // date, so whatever runs in the pump sees it as far as it has been produced).
    WindowProgressSink(QProgressBar* bar, std::function<void()> beforePump);

    void ShowPercent(int percent) override;
    void PumpEvents() override;

private:
    using Clock = std::chrono::steady_clock;

    QProgressBar* bar_;
    std::function<void()> beforePump_;
    Clock::time_point nextPump_{}; // the clock's epoch: the first report point pumps
};
