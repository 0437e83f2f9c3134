#pragma once
// The program's main window for the help menu's tests, built as the program builds
// it, and the helpers that find and drive its menu items.
#include "Unit1.h"

#include "platform/Application.h"
#include "platform/Shell.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QTimer>
#include <QtTest>
#include <functional>

// Creates the main window through the application object, so that it is the
// program's main window, and shows it.
inline TVuvirOvuzM* ShowMainWindow() {
    Application->CreateForm(VuvirOvuzM);
    VuvirOvuzM->show();
    return VuvirOvuzM;
}

// The menu item with this caption, on the bar or in its drop-down.
inline QAction* MenuItem(TVuvirOvuzM* window, const QString& caption) {
    for (QAction* item : window->MainMenu1->actions()) {
        if (item->text() == caption)
            return item;
        if (item->menu()) {
            for (QAction* inner : item->menu()->actions()) {
                if (inner->text() == caption)
                    return inner;
            }
        }
    }
    return nullptr;
}

// Chooses `item` and, once the window it opens runs its own event loop, calls
// `inside`. Returns when the command has ended. `inside` must close what it found.
inline void WhileCommandRuns(QAction* item, const std::function<void()>& inside) {
    QObject context; // drops the call if the command never ran a loop of its own
    bool ran = false;
    QTimer::singleShot(0, &context, [&] {
        ran = true;
        inside();
    });
    item->trigger();
    QVERIFY2(ran, "the command returned before showing anything");
}
