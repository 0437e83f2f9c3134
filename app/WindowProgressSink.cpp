#include "app/WindowProgressSink.h"

#include "platform/Application.h"

#include <QProgressBar>

WindowProgressSink::WindowProgressSink(QProgressBar* bar, std::function<void()> beforePump,
                                       std::function<bool()> cancelRequested)
    : bar_(bar), beforePump_(std::move(beforePump)), cancelRequested_(std::move(cancelRequested)) {}

void WindowProgressSink::ShowPercent(int percent) {
    // Compared with what the bar shows, not with what this sink last set: a command
    // run inside the pump puts the bar back to 0 when it ends.
    if (bar_->value() == percent)
        return;
    // Painted by the next pump, at frame rate: painting at once took the calling
    // thread, the floor of a run on many cores, a hundred paints a run, most of
    // them for changes no screen shows apart.
    bar_->setValue(percent);
}

void WindowProgressSink::PumpEvents() {
    if (Clock::now() >= nextPump_) {
        if (beforePump_)
            beforePump_();
        Application->ProcessMessages();
        if (const auto& hook = PumpHook())
            hook();
        // Counted from the end of the pump: a long nested command is not followed by
        // a second pump straight away.
        nextPump_ = Clock::now() + PumpInterval;
    }
    if (cancelRequested_ && cancelRequested_())
        throw OperationCancelled();
}

std::function<void()>& WindowProgressSink::PumpHook() {
    static std::function<void()> hook;
    return hook;
}
