// The main window's layout, its constructor and creation event, the status line
// and the four fields that are filled by double-clicking them.
#include "app/Unit1.h"

#include "engine/RandomSource.h"
#include "platform/Application.h"
#include "platform/DisplayPath.h"
#include "platform/Shell.h"
#include "platform/SysUtils.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

TVuvirOvuzM* VuvirOvuzM = nullptr;

namespace {

constexpr int ClientWidth = 474;
constexpr int ClientHeight = 337;
// The form's inner border, around the client area and below the menu bar.
constexpr int FormBorderWidth = 1;

// A group box keeps a 2-pixel frame free on every side for the controls aligned in it.
constexpr int GroupBoxFrame = 2;

const QString WindowFontName = QStringLiteral("宋体");
constexpr int WindowFontPixels = 12;

// The filters' shown texts are translated; their patterns stay as they are.
const char* const AllFilesFilter = QT_TRANSLATE_NOOP("TVuvirOvuzM", "所有文件[*.*]|*.*");
const char* const OutputFilter =
    QT_TRANSLATE_NOOP("TVuvirOvuzM", "所有文件[*.*]|*.*|TXT文本[*.TXT]|*.txt");

const char* const Label2Text = QT_TRANSLATE_NOOP(
    "TVuvirOvuzM",
    "    请先点击[创建]按钮建立一个随机内容的密匙文件，文件的解密加密都需要密匙文件，"
    "请一定谨慎保存。最好每个想加密的文件使用单独密匙。即使密匙文件丢失，"
    "您加密过的文件也并不意味着将被破解，它只表示您也将不能知道这些文件是什么内容！");

// What is still free of a parent's client rectangle while its aligned children take
// their slices: top and bottom ones first, in order, then one that fills the rest.
class FreeArea {
public:
    explicit FreeArea(const QRect& rect) : rect_(rect) {}

    QRect TakeTop(int height) {
        QRect slice(rect_.left(), rect_.top(), rect_.width(), height);
        rect_.setTop(rect_.top() + height);
        return slice;
    }
    QRect TakeBottom(int height) {
        QRect slice(rect_.left(), rect_.bottom() + 1 - height, rect_.width(), height);
        rect_.setBottom(rect_.bottom() - height);
        return slice;
    }
    QRect TakeRest() {
        QRect slice = rect_;
        rect_ = QRect(rect_.topLeft(), QSize(0, 0));
        return slice;
    }

private:
    QRect rect_;
};

// A group box drawn the classic way: an etched frame along all four edges, its top
// line through the middle of the caption, which stands a few pixels in from the left.
// The style's own group box puts the caption above the frame, flush with the edge.
class EtchedGroupBox : public QGroupBox {
public:
    EtchedGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.adjusted(1, 1, 0, 0));

        const QRect caption(CaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * CaptionPad,
                            metrics.height());
        painter.fillRect(caption, palette().color(backgroundRole()));
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
    }

private:
    static constexpr int CaptionLeft = 6;
    static constexpr int CaptionPad = 2;
};

using Handler = void (TVuvirOvuzM::*)(TObject*);

template <class Sender, class Signal>
void Bind(TVuvirOvuzM* form, Sender* sender, Signal signal, Handler handler) {
    QObject::connect(sender, signal, form,
                     [form, sender, handler] { CallGuarded([&] { (form->*handler)(sender); }); });
}

TButton* MakeButton(QWidget* parent, const QRect& bounds, const QString& text,
                    const QString& hint) {
    auto* button = new TButton(text, parent);
    button->setGeometry(bounds);
    SetHint(button, hint);
    return button;
}

TLabeledEdit* MakeLabeledEdit(QWidget* parent, const QRect& bounds, const QString& label) {
    auto* edit = new TLabeledEdit(parent);
    edit->EditLabel->setText(label);
    edit->SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    return edit;
}

} // namespace

TVuvirOvuzM::TVuvirOvuzM(QWidget* Owner) : TForm(Owner) {
    BuildLayout();
    BuildMenu();

    KeyChosen = false;
    InputChosen = false;
    OutputChosen = false;
    LabeledEdit1->setText(IntToStr(ProgramRandomSource().NewStartNumber()));

    FormCreate(this);
}

TVuvirOvuzM::~TVuvirOvuzM() {
    delete SaveDialog1;
    delete OpenDialog1;
    if (VuvirOvuzM == this) {
        VuvirOvuzM = nullptr;
    }
}

void TVuvirOvuzM::BuildLayout() {
    setWindowTitle(QStringLiteral("Zandrelv1.2"));
    // A fixed-size window: system menu, minimise and close, but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont font(WindowFontName);
    font.setPixelSize(WindowFontPixels);
    setFont(font);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Title = tr("Zandrelv1.2 保存为：");
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Title = tr("Zandrelv1.2 打开文件：");

    QWidget* client = Client();
    SetClientSize(ClientWidth, ClientHeight, FormBorderWidth);
    FreeArea clientArea(QRect(0, 0, ClientWidth, ClientHeight));

    Bevel1 = new TBevel(client);
    Bevel1->setGeometry(clientArea.TakeTop(10));
    Notebook1 = new TNotebook(client);
    Panel1 = new TPanel(client);
    Panel1->setGeometry(clientArea.TakeBottom(18));
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetAlignment(taLeftJustify);
    Notebook1->setGeometry(clientArea.TakeRest());

    QWidget* page = Notebook1->AddPage(QStringLiteral("1"));
    Notebook1->SetActivePage(QStringLiteral("1"));
    FreeArea pageArea(QRect(QPoint(0, 0), Notebook1->size()));

    GroupBox1 = new EtchedGroupBox(tr("创建密匙文件"), page);
    GroupBox2 = new EtchedGroupBox(tr("加密或解密文件"), page);
    GroupBox2->setGeometry(pageArea.TakeBottom(220));
    GroupBox1->setGeometry(pageArea.TakeRest());
    SetHint(GroupBox1, tr("创建密匙文件相关操作。"));
    SetHint(GroupBox2, tr("加密或解密文件相关操作。"));

    Label2 = new TLabel(GroupBox1);
    Label2->setGeometry(7, 12, 373, 67);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label2->setText(tr(Label2Text));
    Button1 = MakeButton(GroupBox1, QRect(391, 19, 72, 52), tr("创建..."), tr("创建随机KEY文件"));

    // Created in the order of the group's tab stops.
    LabeledEdit1 =
        MakeLabeledEdit(GroupBox2, QRect(10, 169, 181, 20), tr("改变这个随机数(在这里双击鼠标)："));
    SetHint(LabeledEdit1, tr("此选项加密时使用"));
    Button2 = MakeButton(GroupBox2, QRect(250, 158, 100, 30), tr("开始加密"), tr("开始加密"));
    LabeledEdit2 = MakeLabeledEdit(GroupBox2, QRect(10, 80, 453, 20),
                                   tr("您想要加密或解密的文件(在这里双击鼠标)："));
    LabeledEdit3 = MakeLabeledEdit(GroupBox2, QRect(10, 38, 454, 20),
                                   tr("打开一个密匙文件(在这里双击鼠标)："));
    LabeledEdit4 =
        MakeLabeledEdit(GroupBox2, QRect(10, 124, 453, 20), tr("输出的文件(在这里双击鼠标)："));
    Button3 = MakeButton(GroupBox2, QRect(363, 158, 100, 30), tr("开始解密"), tr("开始解密"));

    ProgressBar1 = new TProgressBar(GroupBox2);
    FreeArea groupArea(
        GroupBox2->rect().adjusted(GroupBoxFrame, GroupBoxFrame, -GroupBoxFrame, -GroupBoxFrame));
    ProgressBar1->setGeometry(groupArea.TakeBottom(17));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    SetHint(ProgressBar1, tr("加密或解密进度。"));

    // The progress bar takes no focus, so the chain ends at Button3.
    QWidget::setTabOrder(Button1, LabeledEdit1);
    QWidget::setTabOrder(LabeledEdit1, Button2);
    QWidget::setTabOrder(Button2, LabeledEdit2);
    QWidget::setTabOrder(LabeledEdit2, LabeledEdit3);
    QWidget::setTabOrder(LabeledEdit3, LabeledEdit4);
    QWidget::setTabOrder(LabeledEdit4, Button3);
    // The first stop takes the focus when the window first becomes active, on every
    // platform, rather than whatever the window system's activation picks.
    Button1->setFocus();

    DescribeForScreenReaders();

    Bind(this, Button1, &QPushButton::clicked, &TVuvirOvuzM::Button1Click);
    Bind(this, Button2, &QPushButton::clicked, &TVuvirOvuzM::Button2Click);
    Bind(this, Button3, &QPushButton::clicked, &TVuvirOvuzM::Button3Click);
    Bind(this, LabeledEdit1, &TLabeledEdit::DblClick, &TVuvirOvuzM::LabeledEdit1DblClick);
    Bind(this, LabeledEdit2, &TLabeledEdit::DblClick, &TVuvirOvuzM::LabeledEdit2DblClick);
    Bind(this, LabeledEdit3, &TLabeledEdit::DblClick, &TVuvirOvuzM::LabeledEdit3DblClick);
    Bind(this, LabeledEdit4, &TLabeledEdit::DblClick, &TVuvirOvuzM::LabeledEdit4DblClick);
    AcceptFileDrops();
}

void TVuvirOvuzM::DescribeForScreenReaders() {
    // Left to Qt, every field would be named by its group's title.
    for (TLabeledEdit* field : {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4})
        field->setAccessibleName(field->EditLabel->text());
    ProgressBar1->setAccessibleName(HintOf(ProgressBar1));
    // Each control is described by what the status line shows over it.
    for (QWidget* control : std::initializer_list<QWidget*>{
             Button1, LabeledEdit1, Button2, LabeledEdit2, LabeledEdit3, LabeledEdit4, Button3})
        control->setAccessibleDescription(EffectiveLongHint(control));
    // The status line's messages are announced as they come.
    Panel1->SetAccessibleRole(QAccessible::StatusBar);
}

void TVuvirOvuzM::AcceptFileDrops() {
    // The key and input dialogs pick existing files; the output dialog also takes a
    // new name, in a folder that exists. The start number field takes no drops.
    const auto existingFile = [](const QString& path) { return QFileInfo(path).isFile(); };
    const auto outputFile = [](const QString& path) {
        const QFileInfo file(path);
        return file.isFile() || (!file.exists() && !file.isSymLink() && file.dir().exists());
    };
    LabeledEdit3->SetFileDropFilter(existingFile);
    LabeledEdit2->SetFileDropFilter(existingFile);
    LabeledEdit4->SetFileDropFilter(outputFile);
    const std::pair<TLabeledEdit*, bool*> fields[] = {
        {LabeledEdit3, &KeyChosen}, {LabeledEdit2, &InputChosen}, {LabeledEdit4, &OutputChosen}};
    for (const auto& [field, flag] : fields) {
        connect(field, &TLabeledEdit::FileDropped, this,
                [this, field, flag](const QString& path) { FileDropped(field, *flag, path); });
    }
}

void TVuvirOvuzM::FileDropped(TLabeledEdit* field, bool& flag, const QString& path) {
    // As a dialog that ends with OK: the field and its flag. A running command read
    // its paths before its loop, so this only concerns the next one.
    field->setText(DisplayPath(path));
    flag = true;
    // Backup names resolve against the current directory, which a dialog would
    // have left in the file's folder.
    QDir::setCurrent(QFileInfo(path).absolutePath());
}

void TVuvirOvuzM::BuildMenu() {
    MainMenu1 = new QMenuBar(this);

    A1 = MainMenu1->addMenu(tr("&H.帮助"));
    A1->setFont(font()); // a drop-down is a window of its own and inherits no font
    N2 = A1->addAction(tr("关于..."));
    N7 = A1->addSeparator();
    N4 = A1->addAction(tr("查看其它软件..."));
    N5 = A1->addAction(tr("荣誉榜..."));
    N6 = A1->addAction(tr("联系我..."));
    N15 = A1->addAction(tr("战略合作..."));
    N14 = A1->addAction(tr("公益广告..."));
    N8 = A1->addSeparator();
    N3 = A1->addAction(tr("简介..."));
    N9 = A1->addAction(tr("操作指南..."));
    N10 = A1->addSeparator();
    N11 = A1->addAction(tr("退出"));
    N11->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    N13 = MainMenu1->addAction(tr("&A.关于"));
    N12 = MainMenu1->addAction(tr("&S.Korvane软件"));
    N1 = MainMenu1->addAction(tr("&E.退出"));

    const std::pair<QAction*, Handler> bindings[] = {
        {N2, &TVuvirOvuzM::N2Click},  {N4, &TVuvirOvuzM::N4Click},   {N5, &TVuvirOvuzM::N5Click},
        {N6, &TVuvirOvuzM::N6Click},  {N15, &TVuvirOvuzM::N15Click}, {N14, &TVuvirOvuzM::N14Click},
        {N3, &TVuvirOvuzM::N3Click},  {N9, &TVuvirOvuzM::N9Click},   {N11, &TVuvirOvuzM::N1Click},
        {N13, &TVuvirOvuzM::N2Click}, {N12, &TVuvirOvuzM::N12Click}, {N1, &TVuvirOvuzM::N1Click},
    };
    for (const auto& [action, handler] : bindings) {
        Bind(this, action, &QAction::triggered, handler);
    }

    SetMenu(MainMenu1);

    // The form now has its final, fixed size: the client area and its border below
    // the menu bar.
    CentreOnDesktop();
}

void TVuvirOvuzM::FormCreate(TObject*) {
    LaunchCompanion(QStringLiteral("1"));
    QPointer<TVuvirOvuzM> self(this);
    Application->OnHint = [self] {
        if (self) {
            self->ApplicationHint(self);
        }
    };
}

void TVuvirOvuzM::ApplicationHint(TObject*) {
    // While an operation runs (a dialog opened meanwhile lets the loop go idle), the
    // line keeps saying what runs and how to stop it.
    Panel1->SetCaption(runs_.Working().isEmpty() ? Application->Hint : runs_.Status());
}

QString TVuvirOvuzM::KeyFileFilter() {
    return tr("密匙文件[*.KEY]|*.key");
}

void TVuvirOvuzM::LabeledEdit1DblClick(TObject*) {
    LabeledEdit1->setText(IntToStr(ProgramRandomSource().NewStartNumber()));
}

void TVuvirOvuzM::LabeledEdit3DblClick(TObject*) {
    OpenDialog1->DefaultExt = QStringLiteral(".key");
    OpenDialog1->Filter = KeyFileFilter();
    if (OpenDialog1->Execute()) {
        LabeledEdit3->setText(DisplayPath(OpenDialog1->FileName));
        KeyChosen = true;
    }
}

void TVuvirOvuzM::LabeledEdit2DblClick(TObject*) {
    // The default extension stays as the key field last set it.
    OpenDialog1->Filter = tr(AllFilesFilter);
    if (OpenDialog1->Execute()) {
        LabeledEdit2->setText(DisplayPath(OpenDialog1->FileName));
        InputChosen = true;
    }
}

void TVuvirOvuzM::LabeledEdit4DblClick(TObject*) {
    SaveDialog1->DefaultExt = QStringLiteral(".Txt");
    SaveDialog1->Filter = tr(OutputFilter);
    if (SaveDialog1->Execute()) {
        LabeledEdit4->setText(DisplayPath(SaveDialog1->FileName));
        OutputChosen = true;
    }
}
