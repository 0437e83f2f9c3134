#pragma once
#include "platform/QtTranslations.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QApplication;
class QWidget;
class TForm;

// The application object: owns the Qt application, the title, the main form, the
// event loop, the hint on idle and the standard exception box.
//
// Exceptions escaping an event handler are caught where Qt dispatches events,
// shown in the standard exception box, and the loop goes on.
class TApplication : public QObject {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Font substitutions, the Chinese interface font, the user's language (Qt's
    // texts and the program's), no tooltips, the idle hint hook.
    void Initialize();
    QString Title;
    // The language the window speaks, chosen by Initialize.
    UiLanguage Language = UiLanguage::Chinese;

    // The first form created becomes the main form. The application owns it.
    template <class T> void CreateForm(T*& reference) {
        reference = new T(nullptr);
        AdoptForm(reference);
    }
    void AdoptForm(TForm* form);
    TForm* MainForm = nullptr;

    // Shows the main form and dispatches events until it closes.
    void Run();
    // Handles all pending events and returns.
    void ProcessMessages();

    // Full file name of the running program (the real executable, after links).
    QString ExeName() const;

    // The standard exception box: message as text, Title as caption, error icon,
    // OK; a "." is appended to a non-empty message whose last character is above
    // "." (any non-ASCII character counts as above).
    void ShowException(const std::exception& error);
    void ShowExceptionMessage(const QString& message);
    // The one exception boundary of the program: every catch-all calls this from
    // its catch block. The exception being handled, of whatever type, goes to the
    // standard exception box with its message (what() for a standard exception, an
    // empty text for anything else). Never throws.
    void HandleException() noexcept;

    // Runs the program's start-up and then the loop inside the boundary, so an
    // exception at start-up (std::bad_alloc included) gets the same box as one in
    // a handler. Returns the exit code.
    int RunGuarded(const std::function<void()>& startUp);
    static QString ExceptionBoxText(const QString& message);

    // The application's own message box: every other window of the program is
    // disabled while it is open. Flags as MessageBoxA. Returns IDOK, IDCANCEL, ...
    int MessageBox(const QString& text, const QString& caption, unsigned flags);

    // The hidden application window that owns boxes which leave the main window usable.
    QWidget* Handle() const;

    // Hint: the long part of the hint of the control under the pointer, worked out
    // whenever the loop is about to go idle; OnHint fires only when it changed.
    QString Hint;
    std::function<void()> OnHint;
    void UpdateHintNow(); // the idle step, callable from tests
    // Takes the hint under the pointer as the current one without raising OnHint, and
    // raises OnHint next only once the pointer is over another control (even one with
    // the same hint): a message the program puts on the status line stays until then.
    void HoldHint();

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

extern TApplication* Application;

// Runs a handler that Qt's signal dispatch calls: no exception may unwind through
// Qt, so whatever `body` lets escape goes to the application's exception boundary.
template <class Body> void CallGuarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        if (Application)
            Application->HandleException();
    }
}
