#include "platform/Application.h"

#include "platform/Exception.h"
#include "platform/Fonts.h"
#include "platform/Forms.h"
#include "platform/HintAtPointer.h"
#include "platform/QtTranslations.h"
#include "platform/ShowMessageBox.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

TApplication* Application = nullptr;

namespace {

// Shows an exception caught elsewhere (kept as a pointer) through the boundary.
void ReportEscapedException(std::exception_ptr escaped) noexcept {
    CallGuarded([&] { std::rethrow_exception(escaped); });
}

// Tooltips never pop up: hints reach the user through the status line only.
class ToolTipBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::ToolTip || event->type() == QEvent::WhatsThis;
    }
};

// The Qt application whose dispatch catches what event handlers throw.
class DispatchingApplication : public QApplication {
public:
    DispatchingApplication(int& argc, char** argv, std::function<void(QObject*, QEvent*)> closed)
        : QApplication(argc, argv), closed_(std::move(closed)) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            const bool handled = QApplication::notify(receiver, event);
            if (event->type() == QEvent::Close && event->isAccepted())
                closed_(receiver, event);
            return handled;
        } catch (...) {
            if (Application)
                Application->HandleException();
            return true; // the handler ran; its failure has been reported
        }
    }

private:
    std::function<void(QObject*, QEvent*)> closed_;
};

} // namespace

struct TApplication::Private {
    std::unique_ptr<DispatchingApplication> qt;
    std::unique_ptr<QWidget> applicationWindow;
    std::vector<QPointer<TForm>> forms;
    bool running = false;
    bool updatingHint = false;
    // Set by HoldHint: the control the pointer was over then (null for none).
    bool holdingHint = false;
    QPointer<QWidget> heldOver;
};

TApplication::TApplication(int& argc, char** argv) : d_(std::make_unique<Private>()) {
    d_->qt =
        std::make_unique<DispatchingApplication>(argc, argv, [this](QObject* receiver, QEvent*) {
            // Closing the main form ends the program, whatever other windows are open.
            if (d_->running && MainForm && receiver == static_cast<QObject*>(MainForm))
                QCoreApplication::exit(0);
        });
    QApplication::setQuitOnLastWindowClosed(false);
    d_->applicationWindow = std::make_unique<QWidget>();
    d_->applicationWindow->setObjectName(QStringLiteral("ApplicationWindow"));
    Application = this;
}

TApplication::~TApplication() {
    for (auto it = d_->forms.rbegin(); it != d_->forms.rend(); ++it)
        delete it->data();
    d_->forms.clear();
    MainForm = nullptr;
    d_->applicationWindow.reset();
    if (Application == this)
        Application = nullptr;
    d_->qt.reset();
}

void TApplication::Initialize() {
    InstallFontSubstitutions();
    InstallUserInterfaceFont();
    Language = InstallTranslations(this, SystemUiLanguage());
    d_->qt->installEventFilter(new ToolTipBlocker(this));
    // The hint follows the pointer only when the loop has nothing else to do, so a
    // long operation that merely pumps events leaves the status line alone.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] {
                if (d_->updatingHint)
                    return;
                d_->updatingHint = true;
                try {
                    UpdateHintNow();
                } catch (...) {
                    // The dispatcher is about to block and must not be unwound; show
                    // the error from the loop instead.
                    QTimer::singleShot(0, this, [escaped = std::current_exception()] {
                        ReportEscapedException(escaped);
                    });
                }
                d_->updatingHint = false;
            });
}

void TApplication::AdoptForm(TForm* form) {
    if (!form)
        return;
    d_->forms.emplace_back(form);
    if (!MainForm)
        MainForm = form;
}

void TApplication::Run() {
    if (!MainForm)
        return;
    QPointer<QWidget> main(MainForm);
    connect(main, &QObject::destroyed, this, [this] {
        MainForm = nullptr;
        if (d_->running)
            QCoreApplication::exit(0);
    });
    d_->running = true;
    main->show();
    QApplication::exec();
    d_->running = false;
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString TApplication::ExeName() const {
    // Qt names the executable itself, after links, whatever name started it.
    return QCoreApplication::applicationFilePath();
}

QString TApplication::ExceptionBoxText(const QString& message) {
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

void TApplication::ShowException(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        ShowExceptionMessage(own->Message);
    else
        ShowExceptionMessage(QString::fromUtf8(error.what()));
}

void TApplication::HandleException() noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& error) {
            ShowException(error);
        } catch (...) {
            // Not a standard exception: there is no message to show.
            ShowExceptionMessage(QString());
        }
    } catch (...) {
        // Showing the box itself failed (out of memory); there is nothing left to tell.
    }
}

int TApplication::RunGuarded(const std::function<void()>& startUp) {
    try {
        startUp();
        Run();
    } catch (...) {
        HandleException();
    }
    return 0;
}

void TApplication::ShowExceptionMessage(const QString& message) {
    ShowMessageBox({MessageBoxRequest::Kind::ExceptionBox, nullptr, ExceptionBoxText(message),
                    Title, MB_OK | MB_ICONERROR});
}

int TApplication::MessageBox(const QString& text, const QString& caption, unsigned flags) {
    return ShowMessageBox({MessageBoxRequest::Kind::ApplicationBox, nullptr, text, caption, flags});
}

QWidget* TApplication::Handle() const {
    return d_->applicationWindow.get();
}

void TApplication::UpdateHintNow() {
    const QPoint pointer = QCursor::pos();
    const QString text = LongHintAt(pointer);
    if (d_->holdingHint) {
        // An open menu empties the line, wherever the pointer rests.
        if (!QApplication::activePopupWidget() &&
            QApplication::widgetAt(pointer) == d_->heldOver.data())
            return;
        d_->holdingHint = false;
    } else if (text == Hint) {
        return;
    }
    Hint = text;
    if (OnHint)
        OnHint();
}

void TApplication::HoldHint() {
    const QPoint pointer = QCursor::pos();
    Hint = LongHintAt(pointer);
    d_->heldOver = QApplication::widgetAt(pointer);
    d_->holdingHint = true;
}
