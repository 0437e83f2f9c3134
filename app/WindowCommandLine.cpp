/*
 * Turns the argument list into one decision in a single pass and supplies the texts that go with
 * the outcomes. Parsing and the texts work on strings, and the two display checks on environment
 * variables too, so none of them touches a window. Only the last step, handing the chosen file
 * over, needs a window that has already been built.
 */
#include "app/WindowCommandLine.h"
#include "app/Unit1.h"

#include <QLatin1StringView>

namespace {

using Action = WindowCommandLine::Action;

WindowCommandLine Decided(Action action, const QString& error = {}) {
    return {action, {}, error};
}

bool IsOneOf(const QString& argument, QLatin1StringView shortName, QLatin1StringView longName) {
    return argument == shortName || argument == longName;
}

// A platform of Qt's that draws without X11 or Wayland (offscreen, vnc, linuxfb...).
bool PlatformNeedsNoDisplay() {
    // The variable may list several platforms, each with options after a colon. For
    // "xcb;offscreen:x" the names are "xcb" and "offscreen", and the second makes the answer true.
    // Unset or empty, it gives no names and the answer is false.
    const QStringList platforms =
        qEnvironmentVariable("QT_QPA_PLATFORM").split(';', Qt::SkipEmptyParts);
    for (const QString& platform : platforms) {
        const QString name = platform.section(':', 0, 0);
        // A prefix test, so that variants such as "wayland-egl" count as Wayland too.
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
            return true;
    }
    return false;
}

} // namespace

WindowCommandLine ParseWindowCommandLine(const QStringList& arguments) {
    WindowCommandLine line;
    bool optionsEnded = false;
    // Kept apart from line.file because an empty argument also counts as the FILE: after "" a
    // second name is still one too many, though line.file is empty.
    bool fileGiven = false;
    for (const QString& argument : arguments) {
        // "-" alone is a file name, as everywhere.
        const bool option = !optionsEnded && argument.size() > 1 && argument.startsWith('-');
        // Only the first "--" is consumed. After it nothing is an option, so "-- --help" gives the
        // file "--help", and a second "--" is itself a file name.
        if (option && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (option &&
                   IsOneOf(argument, QLatin1StringView("-h"), QLatin1StringView("--help"))) {
            return Decided(Action::Help);
        } else if (option &&
                   IsOneOf(argument, QLatin1StringView("-V"), QLatin1StringView("--version"))) {
            return Decided(Action::Version);
        } else if (option) {
            // Must come after the known options. Short ones are not taken apart, so "-hV" ends
            // here as a whole.
            return Decided(Action::UsageError, QStringLiteral("unknown option '%1'").arg(argument));
        } else if (fileGiven) {
            return Decided(Action::UsageError,
                           QStringLiteral("one FILE at most, not also '%1'").arg(argument));
        } else {
            fileGiven = true;
            line.file = argument;
        }
    }
    return line;
}

QString WindowHelpText() {
    return QStringLiteral(
               "Usage: zandrel [FILE]\n"
               "       zandrel --help | --version\n"
               "Opens the Zandrel window. A FILE given goes into the field of the file to\n"
               "encrypt or decrypt, with that field chosen and FILE's folder current, as a\n"
               "drop of FILE onto the field does.\n"
               "\n"
               "  -h, --help     show this help and exit\n"
               "  -V, --version  show the version and exit\n"
               "  --             no options follow (for a FILE that begins with '-')\n"
               "\n") +
#ifdef Q_OS_WIN
           QStringLiteral("The window is in Chinese when the display language is Chinese, else\n"
                          "in English.\n"
                          "For scripts, see zandrel-cli.exe --help.\n");
#else
           QStringLiteral(
               "The display is Qt's: DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM.\n"
               "The window is in Chinese when the first of the languages in LANGUAGE (or\n"
               "else LC_ALL, LC_MESSAGES, LANG) is Chinese or none is set, else in\n"
               "English: LANGUAGE=en zandrel starts it in English.\n"
               "For scripts, see zandrel-cli(1).\n");
#endif
}

QString WindowVersionText() {
    // ZANDREL_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time.
    return QStringLiteral("zandrel " ZANDREL_VERSION "\n");
}

QString MissingDisplayMessage() {
#ifdef Q_OS_WIN
    // Windows always has its screen, and no DISPLAY (wine passes the Linux one on).
    return {};
#endif
    // A variable that is set but empty counts as unset, so DISPLAY="" alone still brings the
    // message.
    if (PlatformNeedsNoDisplay() || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return QStringLiteral("zandrel: no display (DISPLAY and WAYLAND_DISPLAY are unset): run it in "
                          "a desktop session, over ssh -X, or under xvfb-run\n");
}

QString UnreachableDisplayMessage() {
    const QString display = qEnvironmentVariable("DISPLAY");
    // DISPLAY is empty when, for example, only WAYLAND_DISPLAY is set; the line then names no
    // display.
    return display.isEmpty()
               ? QStringLiteral("zandrel: the display cannot be opened\n")
               : QStringLiteral("zandrel: the display '%1' cannot be opened\n").arg(display);
}

bool OpenNamedFile(TVuvirOvuzM& window, const QString& file) {
    return window.LabeledEdit2->DropFile(file);
}
