// zandrel-bench-window encrypt|decrypt KEY INPUT OUTPUT
//
// One encryption or decryption the way a user runs it: the real main window is
// shown, each field is filled through the file dialog its double-click opens, and
// the command's button is clicked. Every box is answered with OK; a box during the
// command means it failed. Prints the command's seconds, from the click to its end,
// on standard output. Exit code 0 on success, 1 when a box came up (its text is
// printed to standard error), 2 when the window could not be driven at all.
#include "Unit1.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Succeeded = 0;
constexpr int BoxShown = 1;
constexpr int NotDriven = 2;

void PrintError(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Double-clicks the field and answers the dialog it opens with `path` and OK, as
// typing the name and pressing Enter would; the field's text and chosen flag are set
// by the window itself (a name without extension may get the dialog's default one).
bool Choose(TLabeledEdit* field, const QString& path) {
    int answered = 0;
    SetFileDialogHook([&answered, path](QFileDialog* dialog) {
        ++answered;
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseDClick(field, Qt::LeftButton);
    SetFileDialogHook(nullptr);
    if (answered != 1) {
        PrintError(QStringLiteral("zandrel-bench-window: no file dialog took %1").arg(path));
        return false;
    }
    return true;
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
    application.CreateForm(VuvirOvuzM);
    TVuvirOvuzM* window = VuvirOvuzM;
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        PrintError(QStringLiteral("zandrel-bench-window: the main window was not shown"));
        return NotDriven;
    }

    QStringList boxes;
    SetMessageBoxHandler([&boxes](const MessageBoxRequest& request) {
        boxes.append(request.caption + QLatin1Char(' ') + request.text);
        return IDOK;
    });
    // Whichever way main returns, the handler goes before the list it fills.
    struct HandlerRemoval {
        ~HandlerRemoval() { SetMessageBoxHandler(nullptr); }
    } handlerRemoval;
    if (!Choose(window->LabeledEdit3, key) || !Choose(window->LabeledEdit2, input) ||
        !Choose(window->LabeledEdit4, output))
        return NotDriven;
    if (!boxes.isEmpty()) {
        PrintError(boxes.join(QLatin1Char('\n')));
        return BoxShown;
    }

    // The command's own time, from the press to the return of its handler: what the
    // user waits for once the fields are filled. The process's start, the window and
    // the dialogs before it are timed by the caller as a whole.
    QElapsedTimer clicked;
    clicked.start();
    QTest::mouseClick(encrypt ? window->Button2 : window->Button3, Qt::LeftButton);
    std::printf("%.6f\n", static_cast<double>(clicked.nsecsElapsed()) / 1e9);
    if (!boxes.isEmpty()) {
        PrintError(boxes.join(QLatin1Char('\n')));
        return BoxShown;
    }
    return Succeeded;
}
