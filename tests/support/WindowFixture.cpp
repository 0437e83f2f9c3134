/*
 * Drives the main window as a user would, with clicks, menu commands, key presses and drops. The
 * paths are entered through Choose, which keeps a FileDialogAnswer in place just for the double
 * click; the dialog runs its own loop inside that click, so the answer has been given when the
 * click returns. Commands that block are handled the same way, with the test's code queued before
 * the command starts. Most steps return whether they took place, which a test should check before
 * it relies on the window's state.
 */
#include "tests/support/WindowFixture.h"

#include "app/Another.h"
#include "platform/Application.h"

#include <QAction>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QObject>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

// --- the main window -----------------------------------------------------------------

WindowFixture::WindowFixture(Creation creation) : ownsWindow_(creation == Creation::Own) {
    if (ownsWindow_) {
        window_ = new TVuvirOvuzM(nullptr);
    } else {
        // The global is read only after this call, which creates the form it points to.
        Application->CreateForm(VuvirOvuzM);
        window_ = VuvirOvuzM;
    }
    window_->show();
    exposed_ = QTest::qWaitForWindowExposed(window_);
}

WindowFixture::~WindowFixture() {
    // The application's main form stays the application's, as in the program.
    if (ownsWindow_)
        delete window_;
}

bool WindowFixture::Choose(TLabeledEdit* field, const QString& path) {
    FileDialogAnswer answer([path](QFileDialog* dialog) { AnswerWithName(dialog, path); });
    QTest::mouseDClick(field, Qt::LeftButton);
    // No answer means that the double click opened no dialog, and more than one that it opened too
    // many. An empty path cancels the dialog and still counts as answered.
    return answer.Answered() == 1;
}

bool WindowFixture::ChooseAll(const QString& key, const QString& input, const QString& output) {
    return Choose(window_->LabeledEdit3, key) && Choose(window_->LabeledEdit2, input) &&
           Choose(window_->LabeledEdit4, output);
}

bool WindowFixture::ChooseThenType(TLabeledEdit* field, const QString& placeholder,
                                   const QString& text) {
    if (!Choose(field, placeholder))
        return false;
    // Replaces what the dialog left in the field, so the text can be one that the dialog itself
    // would not take.
    field->setText(text);
    return true;
}

bool WindowFixture::ChooseAnyPaths(const QString& key, const QString& input, const QString& output,
                                   const QString& placeholder) {
    const std::pair<TLabeledEdit*, QString> fields[] = {{window_->LabeledEdit3, key},
                                                        {window_->LabeledEdit2, input},
                                                        {window_->LabeledEdit4, output}};
    for (const auto& [field, path] : fields) {
        const QFileInfo info(path);
        // An existing path that is no regular file, such as a folder, is typed over the
        // placeholder. A file or a missing path goes through the dialog, and the field must then
        // show its absolute form.
        if (info.exists() && !info.isFile()) {
            if (!ChooseThenType(field, placeholder, path))
                return false;
        } else if (!Choose(field, path) || field->text() != info.absoluteFilePath()) {
            return false;
        }
    }
    return true;
}

bool WindowFixture::CreateKey(const QString& path) {
    FileDialogAnswer answer([path](QFileDialog* dialog) { AnswerWithName(dialog, path); });
    Click(window_->Button1);
    // True says that one dialog was answered, not that a key was written.
    return answer.Answered() == 1;
}

void WindowFixture::Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void WindowFixture::Encrypt() {
    Click(window_->Button2);
}

void WindowFixture::Decrypt() {
    Click(window_->Button3);
}

QAction* WindowFixture::MenuItem(const QString& caption) const {
    // Searches the bar's entries and the menus directly below them, no deeper. The caption must
    // equal the whole text, with any & in it, and the first match wins.
    for (QAction* item : window_->MainMenu1->actions()) {
        if (item->text() == caption)
            return item;
        if (!item->menu())
            continue;
        for (QAction* inner : item->menu()->actions())
            if (inner->text() == caption)
                return inner;
    }
    return nullptr;
}

bool WindowFixture::WhileCommandRuns(QAction* item, const std::function<void()>& inside) {
    QObject context; // drops the call if the command never ran a loop of its own
    bool ran = false;
    // Queued before the trigger, which returns only when the command is done. The zero timer fires
    // once the command's own event loop turns, and so while the command is still running.
    QTimer::singleShot(0, &context, [&] {
        ran = true;
        inside();
    });
    item->trigger();
    return ran;
}

bool WindowFixture::WhileAboutBoxShows(const std::function<void(Tgywm& box)>& inside) {
    bool shown = false;
    // The command could run a loop without a box, so `shown` depends on the box itself and not on
    // the result of this call.
    WhileCommandRuns(window_->N2, [&] {
        Tgywm* box = gywm;
        if (!box)
            return;
        // Closes the box even if `inside` throws; left open, it would keep the command's loop
        // running and the trigger from returning.
        const auto closeBox = qScopeGuard([box] { box->close(); });
        shown = true;
        inside(*box);
    });
    return shown;
}

void WindowFixture::PressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(target, key, modifiers);
}

bool WindowFixture::DropUrls(QWidget* target, const QList<QUrl>& urls, QPoint at) {
    // The point (-1, -1) stands for the middle of the target.
    if (at == QPoint(-1, -1))
        at = target->rect().center();
    // Delivered to the top-level window as the window system delivers a drag: Qt
    // finds the widget under the point and walks out to the first that takes drops.
    QWidget* top = target->window();
    // A widget has no window handle until its native window exists, and then nothing can be
    // delivered.
    QWindow* handle = top->windowHandle();
    if (!handle)
        return false;
    const QPoint point = target->mapTo(top, at);
    // The events hold only a pointer to this data, so it must outlive all of them.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &enter);
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave; // the drag moves on; the window forgets its target
        QApplication::sendEvent(handle, &leave);
        return false;
    }
    // As the platform's drag does: the move that follows carries the entry's answer.
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(enter.dropAction());
    move.accept();
    QApplication::sendEvent(handle, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(handle, &leave);
        return false;
    }
    // Sent only once both the entry and the move were accepted; whether the drop itself was
    // accepted is the result.
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
}
