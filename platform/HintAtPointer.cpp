#include "platform/HintAtPointer.h"

#include "platform/Controls.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

bool IsMenu(const QWidget* widget) {
    return qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QMenu*>(widget);
}

} // namespace

QString LongHintAt(const QPoint& globalPosition) {
    // No menu item carries a hint, so the line stays empty while a menu is in use.
    if (IsMenu(QApplication::activePopupWidget()))
        return {};
    // widgetAt finds disabled widgets and labels as well: it asks for geometry only.
    for (QWidget* widget = QApplication::widgetAt(globalPosition); widget;
         widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (IsMenu(widget))
            return {};
        const QString hint = HintOf(widget);
        if (!hint.isEmpty())
            return LongHint(hint);
    }
    return {};
}
