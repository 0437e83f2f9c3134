// The program's entry: the command line and the display check, which need no Qt
// screen, then the application object, the main window and the event loop.
#include "app/AppIcon.h"
#include "app/Unit1.h"
#include "app/WindowCommandLine.h"

#include "platform/Application.h"
#include "platform/Shell.h"

#ifdef Q_OS_WIN
#include "platform/NoConsole.h"
#endif

#include <QGuiApplication>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int Failed = 1;
constexpr int UsageFailed = 2;

void WriteError(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// --help and --version report a failed write (a full disk, a closed pipe) as
// every other output does, instead of exiting 0 over lost text.
int Print(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    errno = 0;
    std::fwrite(bytes.data(), 1, static_cast<size_t>(bytes.size()), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    const int error = errno;
    WriteError(QStringLiteral("zandrel: standard output: %1\n")
                   .arg(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO))));
    return Failed;
}

// While Qt starts, its messages are held back: when no platform plugin can start
// (a display that is named but not there), Qt ends with qFatal and abort() after
// a few lines of its own; that becomes one line and exit code 1. Otherwise the
// held messages are let through once Qt has started.
QStringList heldMessages;

void HoldStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        WriteError(UnreachableDisplayMessage());
        std::_Exit(Failed);
    }
    heldMessages.append(qFormatLogMessage(type, context, message));
}

// The text of --help, --version or a usage error. On Windows the window has no
// console: unless the command line redirected standard output, it shows in a box.
int Report(const QString& text, bool error) {
#ifdef Q_OS_WIN
    if (!HasStandardOutput()) {
        ShowTextInBox(text, QStringLiteral("zandrel"), error);
        return error ? UsageFailed : 0;
    }
#endif
    if (!error)
        return Print(text);
    WriteError(text);
    return UsageFailed;
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const WindowCommandLine line = ParseWindowCommandLine(arguments);
    switch (line.action) {
    case WindowCommandLine::Action::Help:
        return Report(WindowHelpText(), false);
    case WindowCommandLine::Action::Version:
        return Report(WindowVersionText(), false);
    case WindowCommandLine::Action::UsageError:
        return Report(QStringLiteral("zandrel: %1\nTry 'zandrel --help'\n").arg(line.error), true);
    case WindowCommandLine::Action::Run:
        break;
    }
    if (const QString missing = MissingDisplayMessage(); !missing.isEmpty()) {
        WriteError(missing);
        return Failed;
    }

    // Qt sees no arguments of ours: a FILE that looks like one of its options
    // (-style, -display) stays a file.
    int qtArgc = 1;
    const QtMessageHandler previous = qInstallMessageHandler(HoldStartUpMessage);
    TApplication application(qtArgc, argv);
    qInstallMessageHandler(previous);
    for (const QString& message : std::as_const(heldMessages))
        WriteError(message + QLatin1Char('\n'));
    heldMessages.clear();

    return application.RunGuarded([&line] {
        // Every window, the About box too, shows the icon the desktop entry names.
        Q_INIT_RESOURCE(resources);
        QGuiApplication::setDesktopFileName(DesktopFileName);
        QGuiApplication::setWindowIcon(ZandrelIcon());
        Application->Initialize();
        Application->Title = QStringLiteral("Zandrelv1.2");
#ifdef Q_OS_WIN
        // A link for every user starts the window in its install folder.
        LeaveProgramDirectory();
#endif
        Application->CreateForm(VuvirOvuzM);
        if (!line.file.isEmpty() && !OpenNamedFile(*VuvirOvuzM, line.file))
            WriteError(QStringLiteral("zandrel: '%1' is not a file: the window starts without it\n")
                           .arg(line.file));
    });
}
