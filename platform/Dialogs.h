#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

// Long-lived file dialog objects whose state carries over between uses: the file
// name last chosen with OK is offered again, the filter position last chosen is
// kept, a default extension set by one user stays for the next. Filters are given
// as "text|pattern|text|pattern" and shown by their text. On Windows the system's
// own open and save dialogs, elsewhere Qt's dialog. When the dialog closes, by OK or cancel, the
// process's current directory becomes the folder the dialog last showed.
class TFileDialog : public QObject {
    Q_OBJECT
public:
    enum class Mode { Open, Save };
    TFileDialog(Mode mode, QWidget* owner);

    QString Title;
    QString FileName;    // full path after OK
    QString Filter;      // "text|pattern|..."
    QString DefaultExt;  // ".key" or "key"; appended when the chosen name has no extension
    int FilterIndex = 1; // 1-based, as the class library counts

    bool Execute(); // true on OK

private:
    Mode mode_;
    QWidget* owner_;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(QWidget* owner) : TFileDialog(Mode::Open, owner) {}
};
class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(QWidget* owner) : TFileDialog(Mode::Save, owner) {}
};

// Tests: called with Qt's live dialog (never with the system's) once it is shown (after its state
// was set up), so they can read it, type a name and accept or reject it.
void SetFileDialogHook(std::function<void(QFileDialog*)> hook);
