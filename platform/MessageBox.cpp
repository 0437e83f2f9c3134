#include "platform/MessageBox.h"

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/ShowMessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

MessageBoxHandler& InstalledHandler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon IconOf(unsigned flags) {
    switch (flags & 0xF0u) {
    case 0x10u:
        return QMessageBox::Critical;
    case 0x20u:
        return QMessageBox::Question;
    case 0x30u:
        return QMessageBox::Warning;
    case 0x40u:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

bool HasCancel(unsigned flags) {
    return (flags & 0xFu) == MB_OKCANCEL;
}

// A box without an owning form is placed over the program's window the user is
// looking at, or in the middle of the screen.
void CentreUnowned(QMessageBox* box) {
    QWidget* over = QApplication::activeWindow();
    if (!over && Application && Application->MainForm)
        over = static_cast<QWidget*>(Application->MainForm);
    box->adjustSize();
    QRect area;
    if (over && over->isVisible() && over != box)
        area = over->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        box->move(area.center() - QPoint(box->width() / 2, box->height() / 2));
}

int ShowRealBox(const MessageBoxRequest& request) {
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::ApplicationModal;
    switch (request.kind) {
    case MessageBoxRequest::Kind::OwnedByApplicationWindow:
        // Owned by the hidden application window: no program window is blocked.
        modality = Qt::NonModal;
        break;
    case MessageBoxRequest::Kind::OwnedByForm:
        parent = request.owner ? request.owner->window() : nullptr;
        modality = parent ? Qt::WindowModal : Qt::NonModal;
        break;
    case MessageBoxRequest::Kind::ApplicationBox:
    case MessageBoxRequest::Kind::ExceptionBox:
        modality = Qt::ApplicationModal;
        break;
    }

    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setWindowTitle(request.caption);
    box->setTextFormat(Qt::PlainText); // a "<" in a path is text, not markup
    box->setText(MessageBoxDisplayText(request.text));
    box->setIcon(IconOf(request.flags));
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    QPushButton* cancel = HasCancel(request.flags) ? box->addButton(QMessageBox::Cancel) : nullptr;
    box->setDefaultButton(ok);
    box->setEscapeButton(cancel ? cancel : ok);
    box->setWindowModality(modality);
    if (!parent)
        CentreUnowned(box);

    // The call returns only when the box is closed, whatever it blocks meanwhile.
    QEventLoop loop;
    QObject::connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    loop.exec(QEventLoop::DialogExec);

    int result = cancel ? IDCANCEL : IDOK;
    if (box) {
        QAbstractButton* clicked = box->clickedButton();
        if (clicked && clicked == ok)
            result = IDOK;
        delete box.data();
    }
    return result;
}

} // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    InstalledHandler() = std::move(handler);
}

QString MessageBoxDisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

int ShowMessageBox(const MessageBoxRequest& request) {
    // A copy, so a handler may replace itself while it answers.
    if (MessageBoxHandler handler = InstalledHandler())
        return handler(request);
    return ShowRealBox(request);
}

int MessageBoxA(HWND owner, const QString& text, const QString& caption, unsigned flags) {
    const bool applicationOwned = !owner || (Application && owner == Application->Handle());
    if (applicationOwned)
        return ShowMessageBox(
            {MessageBoxRequest::Kind::OwnedByApplicationWindow, nullptr, text, caption, flags});
    return ShowMessageBox(
        {MessageBoxRequest::Kind::OwnedByForm, owner->window(), text, caption, flags});
}
