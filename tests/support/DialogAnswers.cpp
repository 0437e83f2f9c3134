/*
 * Answers message boxes and file dialogs for tests, through the platform's hooks or, for a real
 * box, from a polling timer. BoxRecorder and FileDialogAnswer set their hook on construction and
 * set it to null at the end, without restoring an earlier one, so the lifetimes of two of the same
 * kind must not overlap. The remaining functions find the parts of a file dialog and end it with a
 * name.
 */
#include "tests/support/DialogAnswers.h"

#include "platform/Dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// --- boxes -------------------------------------------------------------------------

BoxRecorder::BoxRecorder(int answer) : answer_(answer) {
    SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        // Recorded first, so that whileShown already finds this box at the end of the list.
        list.append(request);
        if (whileShown)
            whileShown(request);
        return answer_;
    });
}

BoxRecorder::~BoxRecorder() {
    SetMessageBoxHandler(nullptr);
}

QMessageBox* VisibleMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

WhenABoxShows::WhenABoxShows(std::function<void(QMessageBox*)> inside,
                             std::function<bool(QMessageBox*)> ready)
    : poll_(std::make_unique<QTimer>()) {
    QObject::connect(poll_.get(), &QTimer::timeout,
                     [this, inside = std::move(inside), ready = std::move(ready)] {
                         QMessageBox* box = VisibleMessageBox();
                         if (!box || (ready && !ready(box)))
                             return;
                         // Stopped before the call: if `inside` runs an event loop, the timer
                         // would otherwise find the same box and hand it over again.
                         poll_->stop();
                         inside(box);
                     });
    poll_->start(10);
}

// Defined here because deleting the QTimer needs its full type, which the header only declares.
WhenABoxShows::~WhenABoxShows() = default;

QStringList BoxRecorder::Texts() const {
    QStringList texts;
    for (const MessageBoxRequest& request : list)
        texts.append(request.text);
    return texts;
}

// --- file dialogs --------------------------------------------------------------------

FileDialogAnswer::FileDialogAnswer(std::function<void(QFileDialog*)> answer)
    : answered_(std::make_shared<int>(0)) {
    SetFileDialogHook([answered = answered_, answer = std::move(answer)](QFileDialog* dialog) {
        ++*answered;
        answer(dialog);
    });
}

FileDialogAnswer::~FileDialogAnswer() {
    SetFileDialogHook(nullptr);
}

QLineEdit* NameBox(QFileDialog* dialog) {
    // Qt's dialog shows exactly one line edit; the editors of its views appear only
    // while an entry is being renamed.
    QLineEdit* found = nullptr;
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        if (!edit->isVisibleTo(dialog))
            continue;
        // With two visible edits the choice would be a guess, so the result is null.
        if (found)
            return nullptr;
        found = edit;
    }
    return found;
}

QComboBox* FilterBox(QFileDialog* dialog) {
    // The one combo box whose entries begin the dialog's name filters (the details
    // in brackets may be hidden); the other one lists folders.
    const QStringList filters = dialog->nameFilters();
    for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
        if (box->count() != filters.size())
            continue;
        bool matches = true;
        // An entry "Text" matches the filter "Text (*.txt)". Empty entries are ruled out first, as
        // every string starts with the empty one.
        for (int i = 0; i < box->count() && matches; ++i)
            matches = !box->itemText(i).isEmpty() && filters.at(i).startsWith(box->itemText(i));
        if (matches)
            return box;
    }
    return nullptr;
}

void AnswerWithName(QFileDialog* dialog, const QString& name) {
    if (name.isEmpty()) {
        dialog->reject();
        return;
    }
    QLineEdit* nameBox = NameBox(dialog);
    if (!nameBox) {
        // qFail records the failure but does not leave the function; the dialog must still be
        // ended, or its loop would go on.
        QTest::qFail("the file dialog shows no name box", __FILE__, __LINE__);
        dialog->reject();
        return;
    }
    nameBox->setText(name);
    // QFileDialog makes accept protected, so the call goes through the base class; being virtual,
    // it still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept(); // what its OK button does
}
