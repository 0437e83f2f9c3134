#include "app/Another.h"
#include "app/AppIcon.h"

#include "platform/Application.h"
#include "platform/MemoryStatus.h"
#include "platform/SysUtils.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

Tgywm* gywm = nullptr;

// The app library is static: the logo's resource must be registered by hand.
// Q_INIT_RESOURCE may not be used inside a namespace, hence a plain function.
static void RegisterAboutResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

using MouseHandler = void (Tgywm::*)(TObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int);

// Binds a mouse signal of `sender` to a handler of the box, through the same guarded
// path as the main window's handlers: what a handler throws reaches the standard
// exception box and never unwinds through Qt.
template <class Sender, class Signal>
void BindMouse(Tgywm* box, Sender* sender, Signal signal, MouseHandler handler) {
    QObject::connect(
        sender, signal, box,
        [box, sender, handler](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
            CallGuarded([&] { (box->*handler)(sender, button, shift, at.x(), at.y()); });
        });
}

constexpr int ClientWidth = 265;
constexpr int ClientHeight = 356;
constexpr int FrameWidth = 3; // painted in the window colour around the panels

const QString SongFont = QStringLiteral("宋体");
const QString KaiFont = QStringLiteral("楷体_GB2312");

QFont MakeFont(const QString& family, int pixelSize, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void PaintTextBlack(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    widget->setPalette(palette);
}

// A label of the content panel, sized to its text unless it is given a fixed size.
// It keeps its presses to itself, so a press on it never drags the box.
TLabel* AddLabel(QWidget* parent, const char* name, int left, int top, const QString& text,
                 const QFont& font = MakeFont(SongFont, 12)) {
    auto* label = new TLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    PaintTextBlack(label);
    label->setText(text);
    label->move(left, top);
    label->adjustSize();
    return label;
}

TPanel* AddPanel(QWidget* parent, const char* name, const QRect& bounds, TBevelCut outer,
                 TBevelCut inner) {
    auto* panel = new TPanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(bounds);
    panel->SetBevelOuter(outer);
    panel->SetBevelInner(inner);
    panel->SetBorderSingle(true);
    return panel;
}

} // namespace

Tgywm::Tgywm(QWidget* Owner) : TForm(Owner) {
    RegisterAboutResources();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("关于 Zandrel"));
    setWindowIcon(ZandrelIcon());
    BuildLayout();
    OnShow = [this] { FormShow(this); };
    OnClose = [this](TCloseAction& action) { FormClose(this, action); };
    CentreOverOwner(Owner);
}

Tgywm::~Tgywm() {
    EndPointerDrag();
    if (gywm == this)
        gywm = nullptr;
}

void Tgywm::BuildLayout() {
    // The frame is a margin around the client area, so the window measures 271 x 362.
    setContentsMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
    SetClientSize(ClientWidth, ClientHeight);
    setBackgroundRole(QPalette::Button); // the form colour, button face
    setAutoFillBackground(true);
    Client()->setBackgroundRole(QPalette::Button);
    Client()->setAutoFillBackground(true);

    Panel1 = AddPanel(Client(), "Panel1", QRect(0, 0, ClientWidth, 41), bvRaised, bvRaised);
    Panel1->setFont(MakeFont(SongFont, 14, true));
    PaintTextBlack(Panel1);
    Panel1->SetAlignment(taCenter);
    Panel1->SetCaption(tr("Korvane软件实验室"));

    Panel3 = AddPanel(Client(), "Panel3", QRect(0, 41, ClientWidth, 290), bvRaised, bvLowered);
    Panel3->SetBorderWidth(2);

    Panel4 = AddPanel(Client(), "Panel4", QRect(0, 331, ClientWidth, 25), bvRaised, bvRaised);
    Panel4->setFont(MakeFont(SongFont, 12, true));
    PaintTextBlack(Panel4);
    Panel4->SetAlignment(taCenter);
    Panel4->SetCaption(tr("关闭"));
    SetCursor(Panel4, crHandPoint);
    // Read out as what it is: the box's one button.
    Panel4->SetAccessibleRole(QAccessible::Button);
    Panel1->SetAccessibleRole(QAccessible::TitleBar);

    Image1 = new QLabel(Panel3);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A press on the logo must not reach the panel beneath and drag the box.
    Image1->setAttribute(Qt::WA_NoMousePropagation);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/logo.bmp")));
    Image1->move(23, 21);
    Image1->adjustSize();

    Label2 = AddLabel(Panel3, "Label2", 91, 26, QStringLiteral("Zandrel"), MakeFont(KaiFont, 16));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFixedSize(160, 16);
    Label4 = AddLabel(Panel3, "Label4", 132, 52, tr("简体中文v1.2"));
    Label5 = AddLabel(Panel3, "Label5", 141, 68, tr("自由绿色"));
    Label8 = AddLabel(Panel3, "Label8", 129, 83, tr("免费使用与传播"));
    Label3 = AddLabel(Panel3, "Label3", 120, 104, tr("Korvane软件·开发组"));

    Label1 = AddLabel(Panel3, "Label1", 15, 150,
                      tr("    尽管有一种境界永远不能达到，因为这个世界有太多的偶然，"
                         "太多的无奈，太多的不理解......但我相信有了真诚，"
                         "梦想将不再遥远！"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFixedSize(239, 62);

    Label6 = AddLabel(Panel3, "Label6", 32, 229, tr("本机物理内存："));
    PhysMem = AddLabel(Panel3, "PhysMem", 160, 229, QString());
    Label7 = AddLabel(Panel3, "Label7", 33, 250, tr("已经使用："));
    mm = AddLabel(Panel3, "mm", 160, 250, QString());

    BindMouse(this, Panel1, &TPanel::MouseDown, &Tgywm::Panel1MouseDown);
    BindMouse(this, Panel3, &TPanel::MouseDown, &Tgywm::Panel1MouseDown);
    BindMouse(this, Label1, &TLabel::MouseDown, &Tgywm::Panel1MouseDown);
    BindMouse(this, Panel4, &TPanel::MouseDown, &Tgywm::Panel4MouseDown);
    BindMouse(this, Panel4, &TPanel::MouseUp, &Tgywm::Panel4MouseUp);
    connect(Panel1, &TPanel::DblClick, this,
            [this] { CallGuarded([&] { Panel1DblClick(Panel1); }); });
}

void Tgywm::CentreOverOwner(QWidget* owner) {
    QWidget* over = owner ? owner->window() : Application ? Application->MainForm : nullptr;
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void Tgywm::FormShow(TObject*) {
    // Read on every showing: the 64-bit figures, so large machines show their real size.
    const MemoryStatusEx status = GlobalMemoryStatusEx();
    PhysMem->setText(IntToStr(static_cast<std::int64_t>(status.TotalPhys >> 20)) +
                     QStringLiteral(" MB"));
    PhysMem->adjustSize();
    mm->setText(QString::asprintf("%d %%", static_cast<int>(status.MemoryLoad)));
    mm->adjustSize();
}

void Tgywm::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void Tgywm::Panel1DblClick(TObject*) {
    close();
}

void Tgywm::Panel4MouseDown(TObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    Panel4->SetBevelOuter(bvLowered);
    Panel4->SetBevelInner(bvLowered);
}

void Tgywm::Panel4MouseUp(TObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    Panel4->SetBevelOuter(bvRaised);
    Panel4->SetBevelInner(bvRaised);
    close();
}

void Tgywm::Panel1MouseDown(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                            int Y) {
    // The second press of a double-click that closed the box comes after the close.
    if (Button != Qt::LeftButton || !isVisible())
        return;
    // Where the window system can move the window itself (as if its title bar had
    // been grabbed), let it; otherwise, as on a bare X server, follow the pointer.
    if (QWindow* window = windowHandle(); window && window->startSystemMove())
        return;
    auto* control = qobject_cast<QWidget*>(Sender);
    dragStartPointer_ = control ? control->mapToGlobal(QPoint(X, Y)) : QCursor::pos();
    dragStartWindow_ = pos();
    if (!pointerDrag_) {
        pointerDrag_ = true;
        qApp->installEventFilter(this);
    }
}

bool Tgywm::eventFilter(QObject* watched, QEvent* event) {
    if (pointerDrag_) {
        // Every event passes here once for each receiver on its way, so the move is
        // worked out from the start of the drag and repeating it changes nothing.
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton)
                move(dragStartWindow_ + (mouse->globalPosition().toPoint() - dragStartPointer_));
            else
                EndPointerDrag(); // the release went elsewhere
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                EndPointerDrag();
        }
    }
    return TForm::eventFilter(watched, event);
}

void Tgywm::EndPointerDrag() {
    if (!pointerDrag_)
        return;
    pointerDrag_ = false;
    qApp->removeEventFilter(this);
}
