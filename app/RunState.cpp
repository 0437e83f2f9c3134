#include "app/RunState.h"

#include "app/StatusTexts.h"

QString RunState::Status() const {
    if (working_.isEmpty())
        return {};
    return closeRequested_ ? StatusTexts::RunningThenClose(working_)
                           : StatusTexts::Running(working_);
}

bool RunState::RequestCancel() {
    if (!IsRunning())
        return false;
    cancelRequested_ = true;
    return true;
}

bool RunState::RequestClose() {
    if (!IsRunning())
        return false;
    closeRequested_ = true;
    return true;
}

QString RunState::Start(const QString& operation) {
    ++runs_;
    QString outer = working_;
    working_ = operation;
    return outer;
}

RunState::Ending RunState::End(const QString& outer) {
    working_ = outer;
    if (--runs_ > 0)
        return {};
    const Ending ending{true, closeRequested_};
    cancelRequested_ = false;
    closeRequested_ = false;
    return ending;
}
