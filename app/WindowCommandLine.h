#pragma once
#include <QString>
#include <QStringList>

class TVuvirOvuzM;

// The window's command line, read before Qt starts, so that --help and --version
// need no display: zandrel [-h|--help] [-V|--version] [--] [FILE]. Arguments are
// taken in order; the first --help, --version or wrong argument decides.
struct WindowCommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    QString file;  // Run: the file to start with, or empty
    QString error; // UsageError: the one line that says what is wrong
};
WindowCommandLine ParseWindowCommandLine(const QStringList& arguments); // without argv[0]

QString WindowHelpText();
QString WindowVersionText();

// Qt needs a screen to start, which Windows always has. Elsewhere, when none is
// named (no DISPLAY nor WAYLAND_DISPLAY, and no platform in QT_QPA_PLATFORM that
// needs neither), the one line to print.
QString MissingDisplayMessage();
// The line for a display that is named but cannot be opened.
QString UnreachableDisplayMessage();

// Starts the window with `file` as a drop of it onto the input field does: the
// field, its flag and the file's folder as the current directory. A file that drop
// would refuse (a folder, a missing file) changes nothing and returns false.
bool OpenNamedFile(TVuvirOvuzM& window, const QString& file);
