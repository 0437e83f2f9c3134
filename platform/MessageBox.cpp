#include "platform/MessageBox.h"

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/ShowMessageBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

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

} // namespace

int TitleBarWidthFor(const QString& title, const QScreen* shownOn) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The bar's own parts: a window icon and up to three buttons, each about as wide
    // as the bar is high, and a margin on either side of the title.
    const int bar = std::max(metrics.height() + 8, 20);
    const int needed = metrics.horizontalAdvance(title) + 4 * bar + 2 * bar / 2;
    if (shownOn)
        return std::min(needed, shownOn->availableGeometry().width());
    return needed;
}

namespace {

// Qt's box breaks every line wider than half the screen (500 pixels at most), on a
// narrow screen even inside a word, so the introduction's second line would come
// out as two. Our texts are laid out by their own line breaks: once Qt has sized
// the box, each line is kept whole again, as long as the box still fits the screen.
class LineKeepingBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        KeepLinesWhole();
        KeepTitleWhole();
    }

    // Qt sizes the box anew, and breaks the lines again, on every layout request;
    // once the lines are whole the layout alone handles the request.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && (linesKept_ || titleKept_))
            return QDialog::event(event);
        return QMessageBox::event(event);
    }

private:
    QLabel* TextLabel() const {
        for (QLabel* label : findChildren<QLabel*>())
            if (label->text() == text())
                return label;
        return nullptr;
    }

    void KeepLinesWhole() {
        QLabel* label = TextLabel();
        if (!label || !label->wordWrap())
            return;
        label->setWordWrap(false);
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->activate();
        const QSize whole = layout()->totalMinimumSize().expandedTo(layout()->totalSizeHint());
        const QScreen* shownOn = screen();
        if (shownOn && whole.width() > shownOn->availableGeometry().width()) {
            label->setWordWrap(true); // too wide for the screen: Qt's breaks stand
            setFixedSize(size());
            return;
        }
        setFixedSize(whole);
        linesKept_ = true;
    }

    // The window manager cuts a title wider than the box short ("出…"), so the box
    // is made wide enough for its title as the title bar shows it: in the bold
    // title font, beside the icon and buttons of the bar.
    void KeepTitleWhole() {
        const int needed = TitleBarWidthFor(windowTitle(), screen());
        if (width() >= needed)
            return;
        setFixedSize(needed, height());
        titleKept_ = true;
        if (parentWidget() == nullptr)
            CentreUnowned(this);
    }

    bool linesKept_ = false;
    bool titleKept_ = false;
};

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

    QPointer<QMessageBox> box = new LineKeepingBox(parent);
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
    // A box is as large as its text: Windows gives it a single-line border, not a
    // sizing frame. Set last: Qt's box drops the mark while it is set up.
    box->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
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

int MessageBoxA(OwnerWindow owner, const QString& text, const QString& caption, unsigned flags) {
    const bool applicationOwned = !owner || (Application && owner == Application->Handle());
    if (applicationOwned)
        return ShowMessageBox(
            {MessageBoxRequest::Kind::OwnedByApplicationWindow, nullptr, text, caption, flags});
    return ShowMessageBox(
        {MessageBoxRequest::Kind::OwnedByForm, owner->window(), text, caption, flags});
}
