#include "app/OperationScope.h"

#include "app/Unit1.h"

#include "platform/Application.h"

#include <QMetaObject>
#include <QPushButton>

OperationScope::OperationScope(TVuvirOvuzM& window, const QString& runningStatus)
    : window_(window), outerStatus_(window.runningStatus_) {
    if (window_.runningOperations_++ == 0) {
        window_.Button2->setEnabled(false);
        window_.Button3->setEnabled(false);
    }
    window_.runningStatus_ = runningStatus;
    window_.Panel1->SetCaption(runningStatus);
}

void OperationScope::Stopped() {
    window_.runningStatus_ = outerStatus_;
    ShowStatusAfterwards();
}

void OperationScope::ShowStatusAfterwards() {
    if (!outerStatus_.isEmpty()) {
        window_.Panel1->SetCaption(outerStatus_);
    } else if (!endStatus_.isEmpty()) {
        window_.Panel1->SetCaption(endStatus_);
    } else {
        // The hint rule takes over; an unchanged hint raises no hint event.
        if (Application)
            Application->UpdateHintNow();
        window_.Panel1->SetCaption(Application ? Application->Hint : QString());
    }
}

OperationScope::~OperationScope() {
    window_.runningStatus_ = outerStatus_;
    ShowStatusAfterwards();
    if (--window_.runningOperations_ > 0)
        return;
    window_.cancelRequested_ = false;
    window_.Button2->setEnabled(true);
    window_.Button3->setEnabled(true);
    if (window_.closeRequested_) {
        window_.closeRequested_ = false;
        // Queued: the command that ends here returns first, then the window closes.
        QMetaObject::invokeMethod(
            &window_, [window = &window_] { window->close(); }, Qt::QueuedConnection);
    }
}
