#pragma once
// Answering the program's message boxes and file dialogs in tests: boxes recorded
// and answered instead of shown, file dialogs answered through their name box as
// a user types a name and presses OK.
#include "platform/MessageBox.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;
class QFileDialog;
class QLineEdit;
class QMessageBox;
class QTimer;

// While it lives, every box the program asks for is recorded and answered with
// `answer` (IDOK, IDCANCEL) instead of being shown.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = IDOK);
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QList<MessageBoxRequest> list;
    QStringList Texts() const;
    // Runs while each box is up, before it is answered: what the user sees then.
    std::function<void(const MessageBoxRequest&)> whileShown;

private:
    int answer_;
};

// The real message box on the screen, or null: for tests that let real boxes show.
QMessageBox* VisibleMessageBox();

// While it lives, the first real message box on the screen for which `ready` holds
// (by default: any) is handed to `inside`, which must close it. It is looked for from
// a timer, as a box runs the event loop of the call that shows it.
class WhenABoxShows {
public:
    explicit WhenABoxShows(std::function<void(QMessageBox*)> inside,
                           std::function<bool(QMessageBox*)> ready = {});
    ~WhenABoxShows();
    WhenABoxShows(const WhenABoxShows&) = delete;
    WhenABoxShows& operator=(const WhenABoxShows&) = delete;

private:
    std::unique_ptr<QTimer> poll_;
};

// While it lives, every file dialog, once on screen and running its own loop, is
// handed to `answer`, which must end it (accept or reject).
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(std::function<void(QFileDialog*)> answer);
    ~FileDialogAnswer();
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;
    int Answered() const { return *answered_; }

private:
    std::shared_ptr<int> answered_;
};

// The dialog's name box: the one line edit it shows. Its filter box: the combo box
// that lists the dialog's name filters. Found by type and content, so that nothing
// depends on the names Qt gives its own children. Null when not found.
QLineEdit* NameBox(QFileDialog* dialog);
QComboBox* FilterBox(QFileDialog* dialog);
// Puts `name` into the name box, over whatever the dialog offered, and presses OK.
// An empty name presses Cancel instead.
void AnswerWithName(QFileDialog* dialog, const QString& name);
