#include "app/OperationScope.h"

#include "app/Unit1.h"

#include "platform/Application.h"

#include <QMetaObject>
#include <QPushButton>

OperationScope::OperationScope(TVuvirOvuzM& window, QPushButton* startedBy,
                               const QString& operation)
    : window_(window), startedBy_(startedBy) {
    const bool first = !window_.Runs().IsRunning();
    outerOperation_ = window_.Runs().Start(operation);
    if (first) {
        // A disabled button that has the focus hands it on to the next field, where a
        // second press of Space or any key would replace its path. Meanwhile it rests
        // on the progress bar, which takes no keys (Esc goes on to the window).
        QWidget* focused = window_.focusWidget();
        if (focused == window_.Button2 || focused == window_.Button3)
            window_.ProgressBar1->setFocus(Qt::OtherFocusReason);
        window_.Button2->setEnabled(false);
        window_.Button3->setEnabled(false);
    }
    window_.Panel1->SetCaption(window_.Runs().Status());
}

void OperationScope::Stopped() {
    window_.Runs().Stop(outerOperation_);
    ShowStatusAfterwards();
}

void OperationScope::ShowStatusAfterwards() {
    if (!outerOperation_.isEmpty()) {
        window_.Panel1->SetCaption(window_.Runs().Status());
    } else if (!endStatus_.isEmpty()) {
        // Whatever the pointer did meanwhile, the message is not replaced by the hint
        // of the control it rests on now, only once it moves onto another one.
        if (Application)
            Application->HoldHint();
        window_.Panel1->SetCaption(endStatus_);
    } else {
        // The hint rule takes over; an unchanged hint raises no hint event.
        if (Application)
            Application->UpdateHintNow();
        window_.Panel1->SetCaption(Application ? Application->Hint : QString());
    }
    // At once, not when the loop next paints: the run may be followed by a box.
    window_.Panel1->repaint();
}

OperationScope::~OperationScope() {
    const RunState::Ending ending = window_.Runs().End(outerOperation_);
    ShowStatusAfterwards();
    if (!ending.last)
        return;
    window_.Button2->setEnabled(true);
    window_.Button3->setEnabled(true);
    if (startedBy_)
        startedBy_->setFocus(Qt::OtherFocusReason);
    if (ending.closeRequested) {
        // Queued: the command that ends here returns first, then the window closes.
        QMetaObject::invokeMethod(
            &window_, [window = &window_] { window->close(); }, Qt::QueuedConnection);
    }
}
