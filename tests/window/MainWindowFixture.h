#pragma once
// Helpers shared by the window tests: the real main window, shown on the offscreen
// screen, and recorders for the boxes and file dialogs it opens.
#include "Unit1.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"

#include <QFileDialog>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

// Constructs the main window as the program does (layout, start number, creation
// event) and shows it.
inline std::unique_ptr<TVuvirOvuzM> ShowMainWindow() {
    auto window = std::make_unique<TVuvirOvuzM>(nullptr);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the main window was never exposed");
    return window;
}

// Answers every message box with `answer` instead of showing it, and keeps what
// each one was asked to show.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK) {
        SetMessageBoxHandler([this, answer](const MessageBoxRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(nullptr); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<MessageBoxRequest> requests;
};

// Hands every file dialog to `answer` while it is on screen.
class FileDialogDriver {
public:
    explicit FileDialogDriver(std::function<void(QFileDialog*)> answer) {
        SetFileDialogHook(std::move(answer));
    }
    ~FileDialogDriver() { SetFileDialogHook(nullptr); }
    FileDialogDriver(const FileDialogDriver&) = delete;
    FileDialogDriver& operator=(const FileDialogDriver&) = delete;
};

// Puts `name` into the dialog's name box and confirms it with Return, as a user
// would (the text is set at once: key clicks carry no Chinese characters).
inline void TypeNameAndAccept(QFileDialog* dialog, const QString& name) {
    auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameBox);
    nameBox->setText(name);
    QTest::keyClick(nameBox, Qt::Key_Return);
}
