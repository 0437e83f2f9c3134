// The program's window for the Esc check on a real X display: built as the program
// builds it, with the key, input and output dropped onto their fields from the
// command line (KEY INPUT OUTPUT). The first operation is held at its first report
// point, pumping events, until a cancel request arrives, so the Esc typed by the
// script always finds it under way. On standard output, one line each:
//   ready X Y          the encrypt button's centre in window coordinates
//   running STATUS     an operation holds at its first report point
//   ended STATUS       the operation has ended; STATUS is the status line then
#include "app/WindowProgressSink.h"
#include "tests/support/WindowFixture.h"

#include "platform/Application.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <iostream>

namespace {

void Say(const QString& line) {
    std::cout << line.toStdString() << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    TApplication application(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: xvfb_cancel_driver KEY INPUT OUTPUT\n";
        return 2;
    }
    application.Initialize();
    application.Title = QStringLiteral("Zandrelv1.2");
    WindowFixture window(WindowFixture::Creation::AsMainForm);
    const QString key = QString::fromLocal8Bit(argv[1]);
    const QString input = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    if (!window.DropUrls(window->LabeledEdit3, {QUrl::fromLocalFile(key)}) ||
        !window.DropUrls(window->LabeledEdit2, {QUrl::fromLocalFile(input)}) ||
        !window.DropUrls(window->LabeledEdit4, {QUrl::fromLocalFile(output)})) {
        std::cerr << "the fields did not take the dropped files\n";
        return 1;
    }

    bool held = false;
    bool wasRunning = false; // every operation pumps at its first report point
    WindowProgressSink::PumpHook() = [&] {
        wasRunning = true;
        if (held)
            return;
        held = true;
        Say("running " + window->Panel1->Caption());
        while (!window->IsCancelRequested())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    // Reports each end of an operation; a check of state, not a wait for time.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (wasRunning && !window->IsOperationRunning()) {
            wasRunning = false;
            Say("ended " + window->Panel1->Caption());
        }
    });
    watcher.start(20);

    const QPoint button = window->Button2->mapTo(window.get(), window->Button2->rect().center());
    Say(QStringLiteral("ready %1 %2").arg(button.x()).arg(button.y()));
    Application->Run();
    return 0;
}
