#include "platform/Forms.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

TForm::TForm(QWidget* owner)
    : QMainWindow(owner, Qt::Window), inside_(new QWidget(this)), client_(new QWidget(inside_)) {
    setCentralWidget(inside_);
}

TForm::~TForm() {
    // Destroyed from inside its own modal showing: let ShowModal return.
    LeaveModalLoop();
}

void TForm::SetClientSize(int width, int height, int borderWidth) {
    client_->setGeometry(borderWidth, borderWidth, width, height);
    inside_->setFixedSize(width + 2 * borderWidth, height + 2 * borderWidth);
    // The window takes the client's fixed size plus whatever sits around it (the
    // menu bar) and cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Windows draws a sizing frame around any window not marked fixed, whatever its
    // size limits: the mark gives it a single-line border, and no maximise button.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    adjustSize();
}

void TForm::SetMenu(QMenuBar* menu) {
    setMenuBar(menu);
    if (layout()->sizeConstraint() == QLayout::SetFixedSize)
        adjustSize();
}

void TForm::CentreOnDesktop() {
    MoveToDesktopCentre();
    centreWithFrame_ = true;
}

void TForm::MoveToDesktopCentre() {
    const QScreen* shownOn = isVisible() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn)
        return;
    // A window's position is that of its frame; before the window system framed it,
    // the frame is the window itself.
    const QRect desktop = shownOn->availableGeometry();
    const QSize whole = frameGeometry().size();
    move(desktop.left() + (desktop.width() - whole.width()) / 2,
         desktop.top() + (desktop.height() - whole.height()) / 2);
}

bool TForm::event(QEvent* event) {
    // A deferred delete ends this form inside the base class's handler: nothing of
    // it may be read after that.
    if (event->type() == QEvent::DeferredDelete)
        return QMainWindow::event(event);
    const bool handled = QMainWindow::event(event);
    // The window manager tells the frame's size only once it has framed the window,
    // which it announces with a move.
    if (centreWithFrame_ && isVisible() &&
        (event->type() == QEvent::Move || event->type() == QEvent::Show) &&
        frameGeometry().size() != size()) {
        centreWithFrame_ = false;
        MoveToDesktopCentre();
    }
    return handled;
}

int TForm::ShowModal() {
    const QPointer<TForm> alive(this);
    if (isVisible())
        hide(); // modality only takes effect on showing
    QEventLoop loop;
    modalLoop_ = &loop;
    modalResult_ = mrNone;
    modal_ = true;
    const Qt::WindowModality previous = windowModality();
    setWindowModality(Qt::ApplicationModal);
    show();
    // The showing may already have ended, for instance OnShow closing the form.
    if (modalLoop_ == &loop && isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return mrCancel;
    modalLoop_ = nullptr;
    modal_ = false;
    setWindowModality(previous);
    return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::EndModal(int result) {
    if (!modal_)
        return;
    modalResult_ = result;
    close();
}

void TForm::LeaveModalLoop() {
    if (modalLoop_) {
        modalLoop_->exit();
        modalLoop_ = nullptr;
    }
}

void TForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window coming back from the task bar is no new showing.
    if (!event->spontaneous() && OnShow)
        OnShow();
}

void TForm::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // However the form is hidden, a modal showing ends with it; minimising is no end.
    if (!event->spontaneous())
        LeaveModalLoop();
}

void TForm::closeEvent(QCloseEvent* event) {
    // A handler that fails keeps the form open.
    event->ignore();
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(action);
    switch (action) {
    case caNone:
        event->ignore();
        return;
    case caMinimize:
        event->ignore();
        showMinimized();
        return;
    case caHide:
        event->accept();
        return;
    case caFree:
        event->accept();
        // During a modal showing the request is dropped: ShowModal's caller owns
        // the form and destroys it, exactly once.
        if (!modal_)
            deleteLater();
        return;
    }
    event->accept();
}
