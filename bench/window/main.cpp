// zandrel-bench-window encrypt|decrypt KEY INPUT OUTPUT
//
// One encryption or decryption the way a user runs it: the real main window is
// shown, each field is filled through the file dialog its double-click opens, and
// the command's button is clicked. Every box is answered with OK; a box during the
// command means it failed. Prints the command's seconds, from the click to its end,
// on standard output. Exit code 0 on success, 1 when a box came up (its text is
// printed to standard error), 2 when the window could not be driven at all.
#include "tests/support/WindowFixture.h"

#include "platform/Application.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Succeeded = 0;
constexpr int BoxShown = 1;
constexpr int NotDriven = 2;

void PrintError(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

QStringList Shown(const BoxRecorder& boxes) {
    QStringList shown;
    for (const MessageBoxRequest& box : boxes.list)
        shown.append(box.caption + QLatin1Char(' ') + box.text);
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    // Qt's file dialog remembers its history in the user's settings; keep it out.
    QStandardPaths::setTestModeEnabled(true);
    TApplication application(argc, argv);
    const bool encrypt = argc == 5 && std::strcmp(argv[1], "encrypt") == 0;
    if (argc != 5 || (!encrypt && std::strcmp(argv[1], "decrypt") != 0)) {
        PrintError(QStringLiteral("usage: zandrel-bench-window encrypt|decrypt KEY INPUT OUTPUT"));
        return NotDriven;
    }
    // The dialogs hand back absolute paths; so must the names given to them.
    const auto absolute = [](const char* path) {
        return QFileInfo(QString::fromLocal8Bit(path)).absoluteFilePath();
    };
    const QString key = absolute(argv[2]);
    const QString input = absolute(argv[3]);
    const QString output = absolute(argv[4]);

    application.Initialize();
    application.Title = QStringLiteral("Zandrelv1.2");
    WindowFixture window(WindowFixture::Creation::AsMainForm);
    if (!window.Exposed()) {
        PrintError(QStringLiteral("zandrel-bench-window: the main window was not shown"));
        return NotDriven;
    }

    // Each field through the dialog its double-click opens, answered as typing the
    // name and pressing OK does; the window sets the field and its flag itself.
    BoxRecorder boxes;
    if (!window.Choose(window->LabeledEdit3, key) || !window.Choose(window->LabeledEdit2, input) ||
        !window.Choose(window->LabeledEdit4, output)) {
        PrintError(QStringLiteral("zandrel-bench-window: a file dialog did not come up"));
        return NotDriven;
    }
    if (!boxes.list.isEmpty()) {
        PrintError(Shown(boxes).join(QLatin1Char('\n')));
        return BoxShown;
    }

    // The command's own time, from the press to the return of its handler: what the
    // user waits for once the fields are filled. The process's start, the window and
    // the dialogs before it are timed by the caller as a whole.
    QElapsedTimer clicked;
    clicked.start();
    encrypt ? window.Encrypt() : window.Decrypt();
    std::printf("%.6f\n", static_cast<double>(clicked.nsecsElapsed()) / 1e9);
    if (!boxes.list.isEmpty()) {
        PrintError(Shown(boxes).join(QLatin1Char('\n')));
        return BoxShown;
    }
    return Succeeded;
}
