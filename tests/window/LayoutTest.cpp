// The main window as it is put together: its components with their texts, hints,
// places and fonts, the window itself, the tab order and the menu bar.
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

const QString Label2Text = QStringLiteral(
    "    请先点击[创建]按钮建立一个随机内容的密匙文件，文件的解密加密都需要密匙文件，"
    "请一定谨慎保存。最好每个想加密的文件使用单独密匙。即使密匙文件丢失，"
    "您加密过的文件也并不意味着将被破解，它只表示您也将不能知道这些文件是什么内容！");

// The text a component shows, whatever its kind.
QString TextOf(const QWidget* widget) {
    if (auto* edit = qobject_cast<const TLabeledEdit*>(widget))
        return edit->EditLabel->text();
    if (auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* panel = qobject_cast<const TPanel*>(widget))
        return panel->Caption();
    return QString();
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture;
    TVuvirOvuzM* window = nullptr;

private slots:
    void initTestCase() {
        fixture = std::make_unique<WindowFixture>();
        window = fixture->get();
    }
    void cleanupTestCase() {
        window = nullptr;
        fixture.reset();
    }

    void components() {
        TVuvirOvuzM& w = *window;
        QWidget* client = w.Client();
        QWidget* page = w.Notebook1->Page(QStringLiteral("1"));
        QVERIFY(page);
        const int anyWidth = -1; // a label is as wide as its text
        struct Row {
            const char* name;
            QWidget* widget;
            QWidget* parent;
            QRect bounds;
            QString text;
            QString hint;
        };
        const Row rows[] = {
            {"Bevel1", w.Bevel1, client, {0, 0, 474, 10}, "", ""},
            {"Notebook1", w.Notebook1, client, {0, 10, 474, 309}, "", ""},
            {"page 1", page, w.Notebook1, {0, 0, 474, 309}, "", ""},
            {"Panel1", w.Panel1, client, {0, 319, 474, 18}, "", ""},
            {"GroupBox1",
             w.GroupBox1,
             page,
             {0, 0, 474, 89},
             "创建密匙文件",
             "创建密匙文件相关操作。"},
            {"Label2", w.Label2, w.GroupBox1, {7, 12, 373, 67}, Label2Text, ""},
            {"Button1", w.Button1, w.GroupBox1, {391, 19, 72, 52}, "创建...", "创建随机KEY文件"},
            {"GroupBox2",
             w.GroupBox2,
             page,
             {0, 89, 474, 220},
             "加密或解密文件",
             "加密或解密文件相关操作。"},
            {"LabeledEdit3",
             w.LabeledEdit3,
             w.GroupBox2,
             {10, 38, 454, 20},
             "打开一个密匙文件(在这里双击鼠标)：",
             ""},
            {"LabeledEdit3 label",
             w.LabeledEdit3->EditLabel,
             w.GroupBox2,
             {10, 23, anyWidth, 12},
             "打开一个密匙文件(在这里双击鼠标)：",
             ""},
            {"LabeledEdit2",
             w.LabeledEdit2,
             w.GroupBox2,
             {10, 80, 453, 20},
             "您想要加密或解密的文件(在这里双击鼠标)：",
             ""},
            {"LabeledEdit2 label",
             w.LabeledEdit2->EditLabel,
             w.GroupBox2,
             {10, 65, anyWidth, 12},
             "您想要加密或解密的文件(在这里双击鼠标)：",
             ""},
            {"LabeledEdit4",
             w.LabeledEdit4,
             w.GroupBox2,
             {10, 124, 453, 20},
             "输出的文件(在这里双击鼠标)：",
             ""},
            {"LabeledEdit4 label",
             w.LabeledEdit4->EditLabel,
             w.GroupBox2,
             {10, 109, anyWidth, 12},
             "输出的文件(在这里双击鼠标)：",
             ""},
            {"LabeledEdit1",
             w.LabeledEdit1,
             w.GroupBox2,
             {10, 169, 181, 20},
             "改变这个随机数(在这里双击鼠标)：",
             "此选项加密时使用"},
            {"LabeledEdit1 label",
             w.LabeledEdit1->EditLabel,
             w.GroupBox2,
             {10, 154, anyWidth, 12},
             "改变这个随机数(在这里双击鼠标)：",
             ""},
            {"Button2", w.Button2, w.GroupBox2, {250, 158, 100, 30}, "开始加密", "开始加密"},
            {"Button3", w.Button3, w.GroupBox2, {363, 158, 100, 30}, "开始解密", "开始解密"},
            {"ProgressBar1",
             w.ProgressBar1,
             w.GroupBox2,
             {2, 201, 470, 17},
             "",
             "加密或解密进度。"},
        };
        for (const Row& row : rows) {
            const QByteArray at = QByteArray(row.name) + ": ";
            QWidget* widget = row.widget;
            QVERIFY2(widget->parentWidget() == row.parent, at + "parent");
            QVERIFY2(widget->isVisible(), at + "visible");
            QRect expected = row.bounds;
            if (expected.width() == anyWidth) {
                expected.setWidth(widget->width());
                QVERIFY2(widget->width() >= widget->sizeHint().width(), at + "label clipped");
            }
            QVERIFY2(widget->geometry() == expected,
                     at + QTest::toString(widget->geometry()) + " != " + QTest::toString(expected));
            QVERIFY2(TextOf(widget) == row.text, at + TextOf(widget).toUtf8());
            QVERIFY2(HintOf(widget) == row.hint, at + HintOf(widget).toUtf8());
            QVERIFY2(widget->font().family() == QStringLiteral("宋体"), at + "font family");
            QVERIFY2(widget->font().pixelSize() == 12, at + "font size");
            if (auto* button = qobject_cast<QPushButton*>(widget))
                QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                         at + "text clipped");
        }
        QVERIFY(w.Notebook1->currentWidget() == page);
    }

    void componentDetails() {
        TVuvirOvuzM& w = *window;
        for (TLabeledEdit* edit : {w.LabeledEdit2, w.LabeledEdit3, w.LabeledEdit4})
            QCOMPARE(edit->text(), QString());
        QVERIFY(!w.LabeledEdit1->text().isEmpty());

        QVERIFY(w.Label2->wordWrap());
        QVERIFY(w.Label2->alignment() & Qt::AlignVCenter);
        // All of the instruction fits in the label's fixed box.
        QVERIFY2(w.Label2->heightForWidth(w.Label2->width()) <= w.Label2->height(),
                 QByteArray::number(w.Label2->heightForWidth(w.Label2->width())));

        QCOMPARE(w.Panel1->BevelOuter(), bvLowered);
        QCOMPARE(w.Panel1->Alignment(), taLeftJustify);
        QCOMPARE(w.ProgressBar1->minimum(), 0);
        QCOMPARE(w.ProgressBar1->maximum(), 100);
        QCOMPARE(w.ProgressBar1->value(), 0);

        QCOMPARE(w.SaveDialog1->Title, QStringLiteral("Zandrelv1.2 保存为："));
        QCOMPARE(w.OpenDialog1->Title, QStringLiteral("Zandrelv1.2 打开文件："));
    }

    void windowFrame() {
        TVuvirOvuzM& w = *window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Zandrelv1.2"));
        // The 1-pixel inner border lies around the client area, below the menu bar.
        QCOMPARE(w.Client()->size(), QSize(474, 337));
        const int menuBottom = w.MainMenu1->geometry().bottom();
        QCOMPARE(w.Client()->mapTo(&w, QPoint(0, 0)), QPoint(1, menuBottom + 2));
        QCOMPARE(w.size(), QSize(476, menuBottom + 1 + 339));
        QCOMPARE(w.MainMenu1->geometry().top(), 0);
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QCOMPARE(w.size(), w.minimumSize());
        QCOMPARE(w.font().family(), QStringLiteral("宋体"));
        QCOMPARE(w.font().pixelSize(), 12);

        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

        // Centred to within what the window frame adds around it.
        const QPoint offCentre = w.frameGeometry().center() -
                                 QGuiApplication::primaryScreen()->availableGeometry().center();
        const QSize frame = w.frameGeometry().size() - w.size();
        QVERIFY2(qAbs(offCentre.x()) <= frame.width() / 2 + 1 &&
                     qAbs(offCentre.y()) <= frame.height() / 2 + 1,
                 QTest::toString(offCentre));
    }

    // Tab moves through the key group, then the second group in its own order.
    void tabOrder() {
        TVuvirOvuzM& w = *window;
        const QList<QWidget*> expected = {w.Button1,      w.LabeledEdit1, w.Button2, w.LabeledEdit2,
                                          w.LabeledEdit3, w.LabeledEdit4, w.Button3};
        QList<QWidget*> order;
        QWidget* widget = w.Button1;
        do {
            if (widget->focusPolicy() & Qt::TabFocus && widget->isVisible() &&
                widget->window() == &w)
                order.append(widget);
            widget = widget->nextInFocusChain();
        } while (widget != w.Button1);
        QCOMPARE(order, expected);
    }

    // The first stop of the tab order has the focus when the window first shows, so
    // Space or Enter right after the start opens the create command's save dialog.
    void firstFocusIsTheCreateButton() {
        WindowFixture fresh;
        fresh->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fresh.get()));
        QCOMPARE(QApplication::focusWidget(), fresh->Button1);
    }

    // Enter presses whichever of the three buttons has the focus: the create command
    // opens its save dialog, the cipher commands stop at their first check.
    void enterPressesTheFocusedButton() {
        TVuvirOvuzM& w = *window;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        BoxRecorder boxes;
        FileDialogAnswer cancel([](QFileDialog* dialog) { AnswerWithName(dialog, QString()); });
        for (TButton* button : {w.Button1, w.Button2, w.Button3}) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
        }
        QCOMPARE(cancel.Answered(), 1);
        QCOMPARE(boxes.Texts(), QStringList({"密匙文件错误！", "密匙文件错误！"}));
    }

    void menuBar() {
        TVuvirOvuzM& w = *window;
        QVERIFY(w.menuBar() == w.MainMenu1);
        const QList<QAction*> bar = {w.A1->menuAction(), w.N13, w.N12, w.N1};
        QCOMPARE(w.MainMenu1->actions(), bar);
        QCOMPARE(w.A1->title(), QStringLiteral("&H.帮助"));
        QCOMPARE(w.N13->text(), QStringLiteral("&A.关于"));
        QCOMPARE(w.N12->text(), QStringLiteral("&S.Korvane软件"));
        QCOMPARE(w.N1->text(), QStringLiteral("&E.退出"));
        for (QAction* action : {w.N13, w.N12, w.N1})
            QVERIFY(!action->menu());

        const QList<QAction*> dropDown = {w.N2,  w.N7, w.N4, w.N5, w.N6,  w.N15,
                                          w.N14, w.N8, w.N3, w.N9, w.N10, w.N11};
        QCOMPARE(w.A1->actions(), dropDown);
        const char* texts[] = {"关于...",   nullptr,       "查看其它软件...", "荣誉榜...",
                               "联系我...", "战略合作...", "公益广告...",     nullptr,
                               "简介...",   "操作指南...", nullptr,           "退出"};
        for (int i = 0; i < dropDown.size(); ++i) {
            QAction* action = dropDown[i];
            QCOMPARE(action->isSeparator(), texts[i] == nullptr);
            if (texts[i])
                QCOMPARE(action->text(), QString::fromUtf8(texts[i]));
            QCOMPARE(action->shortcut(),
                     action == w.N11 ? QKeySequence(Qt::ALT | Qt::Key_F4) : QKeySequence());
        }
        QCOMPARE(w.A1->font().family(), QStringLiteral("宋体"));
        QCOMPARE(w.A1->font().pixelSize(), 12);
        QCOMPARE(w.MainMenu1->font().pixelSize(), 12);
    }

    void altHOpensTheDropDown() {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(window->A1->isVisible());
        QTest::keyClick(window->A1, Qt::Key_Escape);
        QTRY_VERIFY(!window->A1->isVisible());
    }

    // Alt+F4 is the exit item's own shortcut, so it closes the window even where no
    // window manager would; no question is asked.
    void altF4ClosesTheWindow() {
        WindowFixture closing;
        BoxRecorder boxes;
        closing->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(closing.get()));
        QTest::keyClick(closing.get(), Qt::Key_F4, Qt::AltModifier);
        QVERIFY(!closing->isVisible());
        QVERIFY(boxes.list.isEmpty());
    }
};

ZANDREL_TEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
