#include "platform/Controls.h"

#include <QAccessibleWidget>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>

// --- hints -------------------------------------------------------------------

namespace {
constexpr const char* HintProperty = "hint";
constexpr const char* DefaultCursorProperty = "zandrelDefaultCursor";
constexpr const char* PageNameProperty = "notebookPageName";
} // namespace

void SetHint(QWidget* control, const QString& hint) {
    control->setProperty(HintProperty, hint);
}

QString HintOf(const QWidget* control) {
    return control->property(HintProperty).toString();
}

QString LongHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString EffectiveLongHint(const QWidget* control) {
    for (const QWidget* on = control; on; on = on->isWindow() ? nullptr : on->parentWidget()) {
        if (const QString hint = HintOf(on); !hint.isEmpty())
            return LongHint(hint);
    }
    return QString();
}

// --- cursors -------------------------------------------------------------------

void SetCursor(QWidget* control, TCursor cursor) {
    // The default is whatever the control showed before it was first changed (an
    // edit's text cursor, or the parent's), so it is remembered on the first change.
    if (!control->property(DefaultCursorProperty).isValid()) {
        control->setProperty(DefaultCursorProperty, control->testAttribute(Qt::WA_SetCursor)
                                                        ? QVariant::fromValue(control->cursor())
                                                        : QVariant(false));
    }
    switch (cursor) {
    case crHourGlass:
        control->setCursor(Qt::WaitCursor);
        break;
    case crHandPoint:
        control->setCursor(Qt::PointingHandCursor);
        break;
    case crDefault: {
        const QVariant original = control->property(DefaultCursorProperty);
        if (original.metaType() == QMetaType::fromType<QCursor>())
            control->setCursor(original.value<QCursor>());
        else
            control->unsetCursor();
        break;
    }
    }
}

TCursor CursorOf(const QWidget* control) {
    if (!control->testAttribute(Qt::WA_SetCursor))
        return crDefault;
    switch (control->cursor().shape()) {
    case Qt::WaitCursor:
        return crHourGlass;
    case Qt::PointingHandCursor:
        return crHandPoint;
    default:
        return crDefault;
    }
}

// --- TLabel --------------------------------------------------------------------

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::mousePressEvent(QMouseEvent* event) {
    // The label takes the press itself; its parent does not see it as well.
    event->accept();
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    const QPointer<TLabel> alive(this);
    emit DblClick();
    if (alive)
        emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

// --- TButton ------------------------------------------------------------------

TButton::TButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void TButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter comes with the keypad flag; any other modifier makes it
    // another key (Alt+Enter, Ctrl+Enter), which the window may want.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!enter || !plain) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat())
        click();
}

// --- TLabeledEdit ----------------------------------------------------------------

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), EditLabel(new TLabel(parent)) {
    EditLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EditLabel->installEventFilter(this);
    connect(EditLabel, &TLabel::DblClick, this, &TLabeledEdit::DblClick);
    connect(EditLabel, &QObject::destroyed, this, [this] { EditLabel = nullptr; });
    // A line edit takes dropped text by default; these take files only, when asked.
    setAcceptDrops(false);
    PlaceLabel();
}

void TLabeledEdit::SetFileDropFilter(FileDropFilter filter) {
    fileDropFilter_ = std::move(filter);
    setAcceptDrops(bool(fileDropFilter_));
    if (EditLabel)
        EditLabel->setAcceptDrops(bool(fileDropFilter_));
}

QString TLabeledEdit::DroppedFile(const QMimeData* mime) const {
    if (!fileDropFilter_ || !mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return AcceptedFile(urls.first().toLocalFile());
}

QString TLabeledEdit::AcceptedFile(const QString& path) const {
    if (!fileDropFilter_ || path.isEmpty())
        return {};
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return fileDropFilter_(absolute) ? absolute : QString();
}

bool TLabeledEdit::DropFile(const QString& path) {
    const QString accepted = AcceptedFile(path);
    if (accepted.isEmpty())
        return false;
    emit FileDropped(accepted);
    return true;
}

bool TLabeledEdit::HandleDrag(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFile(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = DroppedFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        emit FileDropped(path);
        return true;
    }
    default:
        return false;
    }
}

void TLabeledEdit::dragEnterEvent(QDragEnterEvent* event) {
    HandleDrag(event);
}

void TLabeledEdit::dragMoveEvent(QDragMoveEvent* event) {
    HandleDrag(event);
}

void TLabeledEdit::dropEvent(QDropEvent* event) {
    HandleDrag(event);
}

TLabeledEdit::~TLabeledEdit() {
    if (EditLabel) {
        EditLabel->disconnect(this);
        delete EditLabel;
    }
}

void TLabeledEdit::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    PlaceLabel();
}

void TLabeledEdit::PlaceLabel() {
    if (!EditLabel)
        return;
    const int width = EditLabel->text().isEmpty() ? 0 : EditLabel->sizeHint().width();
    EditLabel->setGeometry(x(), y() - LabelSpacing - LabelHeight, width, LabelHeight);
}

void TLabeledEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QLineEdit::mouseDoubleClickEvent(event);
    emit DblClick();
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceLabel();
}

bool TLabeledEdit::event(QEvent* event) {
    if (EditLabel) {
        switch (event->type()) {
        case QEvent::ParentChange:
            EditLabel->setParent(parentWidget());
            EditLabel->setVisible(!isHidden());
            PlaceLabel();
            break;
        case QEvent::ShowToParent:
            EditLabel->show();
            break;
        case QEvent::HideToParent:
            EditLabel->hide();
            break;
        case QEvent::EnabledChange:
            EditLabel->setEnabled(isEnabled());
            break;
        default:
            break;
        }
    }
    return QLineEdit::event(event);
}

bool TLabeledEdit::eventFilter(QObject* watched, QEvent* event) {
    // The label's text is usually set after the edit is placed; its width follows
    // once it is shown or its font changes.
    if (watched == EditLabel &&
        (event->type() == QEvent::Show || event->type() == QEvent::FontChange))
        PlaceLabel();
    // A file dropped onto the label counts as dropped onto the edit.
    if (watched == EditLabel && HandleDrag(event))
        return true;
    return QLineEdit::eventFilter(watched, event);
}

// --- TPanel --------------------------------------------------------------------

namespace {

// One band of a three-dimensional frame per pixel of width: `top` on the top and
// left edges, `bottom` on the right and bottom edges, which own the corners
// top-right and bottom-left. Shrinks `rect` by the width.
void Frame3D(QPainter& painter, QRect& rect, const QColor& top, const QColor& bottom, int width) {
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        painter.fillRect(l, t, 1, b - t, top);
        painter.fillRect(l, t, r - l, 1, top);
        painter.fillRect(r, t, 1, b - t + 1, bottom);
        painter.fillRect(l, b, r - l + 1, 1, bottom);
        rect.adjust(1, 1, -1, -1);
    }
}

void DrawBevel(QPainter& painter, QRect& rect, TBevelCut cut, int width, const QPalette& palette) {
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    switch (cut) {
    case bvNone:
        break;
    case bvRaised:
        Frame3D(painter, rect, light, dark, width);
        break;
    case bvLowered:
        Frame3D(painter, rect, dark, light, width);
        break;
    case bvSpace:
        rect.adjust(width, width, -width, -width);
        break;
    }
}

int BevelInset(TBevelCut cut, int width) {
    return cut == bvNone ? 0 : width;
}

Qt::Alignment HorizontalAlignment(TAlignment alignment) {
    switch (alignment) {
    case taLeftJustify:
        return Qt::AlignLeft;
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        break;
    }
    return Qt::AlignHCenter;
}

} // namespace

void TPanel::SetBevelOuter(TBevelCut cut) {
    outer_ = cut;
    update();
}

void TPanel::SetBevelInner(TBevelCut cut) {
    inner_ = cut;
    update();
}

void TPanel::SetBevelWidth(int width) {
    bevelWidth_ = qMax(1, width);
    update();
}

void TPanel::SetBorderWidth(int width) {
    borderWidth_ = qMax(0, width);
    update();
}

void TPanel::SetBorderSingle(bool single) {
    single_ = single;
    update();
}

namespace {

// A panel as a screen reader sees it: its own role, named by its caption.
class AccessiblePanel : public QAccessibleWidget {
public:
    explicit AccessiblePanel(TPanel* panel) : QAccessibleWidget(panel) {}

    QAccessible::Role role() const override { return Panel()->AccessibleRole(); }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && Panel()->accessibleName().isEmpty())
            return Panel()->Caption();
        return QAccessibleWidget::text(kind);
    }

private:
    TPanel* Panel() const { return static_cast<TPanel*>(widget()); }
};

QAccessibleInterface* PanelAccessibility(const QString&, QObject* object) {
    if (auto* panel = qobject_cast<TPanel*>(object))
        return new AccessiblePanel(panel);
    return nullptr;
}

} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(PanelAccessibility);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

void TPanel::SetCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
    // A screen reader announces the new text (the status line's messages above all).
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void TPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    update();
}

QRect TPanel::CaptionRect() const {
    const int inset = (single_ ? 1 : 0) + BevelInset(outer_, bevelWidth_) + borderWidth_ +
                      BevelInset(inner_, bevelWidth_);
    return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    QRect area = rect();
    painter.fillRect(area, colours.color(QPalette::Window));
    if (single_) {
        const QColor line = colours.color(QPalette::Shadow);
        Frame3D(painter, area, line, line, 1);
    }
    DrawBevel(painter, area, outer_, bevelWidth_, colours);
    area.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    DrawBevel(painter, area, inner_, bevelWidth_, colours);
    if (caption_.isEmpty() || area.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(CaptionRect(),
                     HorizontalAlignment(alignment_) | Qt::AlignVCenter | Qt::TextSingleLine,
                     caption_);
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    emit MouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    // As the class library does: the double-click first, then the press it was.
    event->accept();
    const QPointer<TPanel> alive(this);
    emit DblClick();
    if (alive)
        emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

// --- TBevel --------------------------------------------------------------------

TBevel::TBevel(QWidget* parent) : QWidget(parent) {}

void TBevel::paintEvent(QPaintEvent*) {
    // An etched frame: a light outline one pixel right of and below a dark one.
    QPainter painter(this);
    const int w = width(), h = height();
    if (w < 2 || h < 2)
        return;
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(1, 1, w - 2, h - 2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(0, 0, w - 2, h - 2);
}

// --- TProgressBar ----------------------------------------------------------------

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {}

void TProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    QRect area = rect();
    painter.fillRect(area, colours.color(QPalette::Button));
    // The sunken edge: the outer band dark over light, the inner ones shadow over
    // midlight, one pixel each.
    Frame3D(painter, area, colours.color(QPalette::Dark), colours.color(QPalette::Light), 1);
    Frame3D(painter, area, colours.color(QPalette::Shadow), colours.color(QPalette::Midlight),
            borderWidth_ - 1);
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0 || area.width() <= 0)
        return;
    const qint64 done = qBound<qint64>(0, qint64(value()) - minimum(), span);
    const int filled = static_cast<int>(area.width() * done / span);
    painter.fillRect(area.left(), area.top(), filled, area.height(),
                     colours.color(QPalette::Highlight));
}

// --- TNotebook -------------------------------------------------------------------

TNotebook::TNotebook(QWidget* parent) : QStackedWidget(parent) {}

QWidget* TNotebook::AddPage(const QString& name) {
    auto* page = new QWidget(this);
    page->setProperty(PageNameProperty, name);
    page->setObjectName(name);
    addWidget(page);
    return page;
}

QWidget* TNotebook::Page(const QString& name) const {
    for (int i = 0; i < count(); ++i) {
        if (widget(i)->property(PageNameProperty).toString() == name)
            return widget(i);
    }
    return nullptr;
}

void TNotebook::SetActivePage(const QString& name) {
    if (QWidget* page = Page(name))
        setCurrentWidget(page);
}

QString TNotebook::ActivePage() const {
    const QWidget* page = currentWidget();
    return page ? page->property(PageNameProperty).toString() : QString();
}
