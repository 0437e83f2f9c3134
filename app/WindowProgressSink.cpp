#include "WindowProgressSink.h"

#include "platform/Application.h"

#include <QProgressBar>

WindowProgressSink::WindowProgressSink(QProgressBar* bar, std::function<void()> beforePump)
    : bar_(bar), beforePump_(std::move(beforePump)) {}

void WindowProgressSink::ShowPercent(int percent) {
    // Compared with what the bar shows, not with what this sink last set: a command
    // run inside the pump puts the bar back to 0 when it ends.
    if (bar_->value() == percent)
        return;
    bar_->setValue(percent);
    bar_->repaint();
}

void WindowProgressSink::PumpEvents() {
    if (Clock::now() < nextPump_)
        return;
    if (beforePump_)
        beforePump_();
    Application->ProcessMessages();
    // Counted from the end of the pump: a long nested command is not followed by a
    // second pump straight away.
    nextPump_ = Clock::now() + PumpInterval;
}
