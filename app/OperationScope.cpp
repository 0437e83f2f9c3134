#include "OperationScope.h"

#include "Unit1.h"

#include <QMetaObject>
#include <QPushButton>

OperationScope::OperationScope(TVuvirOvuzM& window) : window_(window) {
    if (window_.runningOperations_++ == 0) {
        window_.Button2->setEnabled(false);
        window_.Button3->setEnabled(false);
    }
}

OperationScope::~OperationScope() {
    if (--window_.runningOperations_ > 0)
        return;
    window_.Button2->setEnabled(true);
    window_.Button3->setEnabled(true);
    if (window_.closeRequested_) {
        window_.closeRequested_ = false;
        // Queued: the command that ends here returns first, then the window closes.
        QMetaObject::invokeMethod(
            &window_, [window = &window_] { window->close(); }, Qt::QueuedConnection);
    }
}
