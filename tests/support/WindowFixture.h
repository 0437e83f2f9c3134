#pragma once
// Driving the real main window as a user would, for every window test, the fault
// tests' window runs and the window benchmark: the window built as the program
// builds it, fields filled through their real file dialogs, buttons and menu
// items pressed, keys typed, files dropped, and every message box answered and
// recorded instead of shown.
#include "app/Unit1.h"
#include "tests/support/DialogAnswers.h"

#include <QList>
#include <QUrl>
#include <functional>

class QAction;
class Tgywm;
class QPushButton;

// The program's main window, shown on the screen and destroyed with the fixture.
class WindowFixture {
public:
    // Owned by the fixture, or created through the application object as the
    // program creates it, so that it is the application's main form.
    enum class Creation { Own, AsMainForm };
    explicit WindowFixture(Creation creation = Creation::Own);
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    TVuvirOvuzM* get() const { return window_; }
    TVuvirOvuzM* operator->() const { return window_; }
    TVuvirOvuzM& operator*() const { return *window_; }
    // False when the window system never showed the window.
    bool Exposed() const { return exposed_; }

    // Double-clicks the field and answers the dialog it opens with `path` and OK,
    // or with Cancel when `path` is empty. True when exactly one dialog came up.
    bool Choose(TLabeledEdit* field, const QString& path);
    // Key, input and output, in that order (the output's folder ends up current).
    bool ChooseAll(const QString& key, const QString& input, const QString& output);
    // Chooses `placeholder` through the field's dialog, then types `text` into the
    // field by hand: for paths a dialog would not hand back as they are (a folder,
    // a device). The field's flag is set; the commands use the text as it stands.
    bool ChooseThenType(TLabeledEdit* field, const QString& placeholder, const QString& text);
    // Key, input and output, whatever they are: a plain path (a file, or none yet)
    // through the dialog, which must hand it back as an absolute path; anything else
    // through ChooseThenType with `placeholder`.
    bool ChooseAnyPaths(const QString& key, const QString& input, const QString& output,
                        const QString& placeholder);
    // Clicks the create button and saves at `path` in its dialog (empty: cancels).
    bool CreateKey(const QString& path);

    void Click(QPushButton* button);
    void Encrypt();
    void Decrypt();

    // The menu item with this caption, on the bar or in a drop-down; null if none.
    QAction* MenuItem(const QString& caption) const;
    // Chooses `item` and, once the window it opens runs its own loop, calls
    // `inside`, which must close what it found. False when the command returned
    // without running a loop.
    bool WhileCommandRuns(QAction* item, const std::function<void()>& inside);
    // Opens the About box from its menu item and calls `inside` with it while it
    // shows; the box is closed afterwards. False when no box showed.
    bool WhileAboutBoxShows(const std::function<void(Tgywm& box)>& inside);

    // A key press and release on `target`, as the keyboard delivers it.
    void PressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Drags `urls` (text/uri-list) into the window over `target` and drops them at
    // `at` (its centre by default), through Qt's own delivery: the drop goes to the
    // widget there that takes drops, or to the first of its parents that does.
    // True when that widget accepted the drop.
    bool DropUrls(QWidget* target, const QList<QUrl>& urls, QPoint at = {-1, -1});

private:
    TVuvirOvuzM* window_;
    bool ownsWindow_;
    bool exposed_ = false;
};
