#pragma once
#include "engine/Sinks.h"

#include <chrono>
#include <functional>

class QProgressBar;

// Raised by WindowProgressSink at a report point once the user asked to cancel. It
// passes through the engine like any failure of a sink; the command that owns the
// sink catches it, puts the folder back as it was and shows no box.
class OperationCancelled {};

// The main window's view of a running operation. The bar takes each new percentage
// at once and is painted with the pending events, which are handled at frame rate:
// at the first report point and then whenever PumpInterval has passed. So the window
// stays just as responsive, and the bar moves as smoothly as a screen shows it, while
// a report point costs little more than a clock reading.
class WindowProgressSink : public ProgressSink {
public:
    static constexpr std::chrono::milliseconds PumpInterval{15};

    // `beforePump` runs before every event pump (the output file is brought up to
    // date, so whatever runs in the pump sees it as far as it has been produced).
    // `cancelRequested` is asked at every report point, after the pump: a cancel can
    // only come from an event, but a nested command may have taken it in.
    WindowProgressSink(QProgressBar* bar, std::function<void()> beforePump,
                       std::function<bool()> cancelRequested);

    void ShowPercent(int percent) override;
    void PumpEvents() override; // raises OperationCancelled

    // Runs in every event pump of every operation, after the pending events. Lets a
    // test driver hold an operation at a report point; empty in the program.
    static std::function<void()>& PumpHook();

private:
    using Clock = std::chrono::steady_clock;

    QProgressBar* bar_;
    std::function<void()> beforePump_;
    std::function<bool()> cancelRequested_;
    Clock::time_point nextPump_{}; // the clock's epoch: the first report point pumps
};
