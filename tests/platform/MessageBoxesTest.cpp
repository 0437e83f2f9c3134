// Message boxes: what each entry point asks for, and real boxes with their three
// ownerships, which differ in which windows stay usable while the box is open.
#include "platform/MessageBox.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TestMain.h"

#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A window with one button that counts its clicks.
struct CountingWindow {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("按"), &window);
    int clicks = 0;
    explicit CountingWindow(QPoint where) {
        window.setGeometry(QRect(where, QSize(200, 120)));
        button->setGeometry(20, 20, 100, 30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    // A click the way the window system delivers it, so a blocked window drops it.
    bool TakesAClick() {
        const int before = clicks;
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
        return clicks > before;
    }
};

using Kind = MessageBoxRequest::Kind;

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetMessageBoxHandler(nullptr); }

    void requestsReachTheHandler() {
        QWidget form;
        auto* child = new QWidget(&form);
        QList<MessageBoxRequest> seen;
        SetMessageBoxHandler([&](const MessageBoxRequest& request) {
            seen.append(request);
            return seen.size() == 3 ? IDCANCEL : IDOK;
        });
        QCOMPARE(MessageBoxA(Application->Handle(), QStringLiteral("密匙文件错误！"),
                             QStringLiteral("出错："), MB_ICONERROR),
                 IDOK);
        QCOMPARE(MessageBoxA(nullptr, QStringLiteral("无主"), QString(), MB_OK), IDOK);
        QCOMPARE(Application->MessageBox(QStringLiteral("解密异常！"), QStringLiteral("出错："),
                                         MB_OKCANCEL),
                 IDCANCEL);
        QCOMPARE(MessageBoxA(child, QStringLiteral("简介"), QStringLiteral("Zandrelv1.2"),
                             MB_ICONINFORMATION),
                 IDOK);

        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[0].kind, Kind::OwnedByApplicationWindow);
        QCOMPARE(seen[0].owner, nullptr);
        QCOMPARE(seen[0].text, QStringLiteral("密匙文件错误！"));
        QCOMPARE(seen[0].caption, QStringLiteral("出错："));
        QCOMPARE(seen[0].flags, MB_ICONERROR);
        QCOMPARE(seen[1].kind, Kind::OwnedByApplicationWindow);
        QCOMPARE(seen[2].kind, Kind::ApplicationBox);
        QCOMPARE(seen[2].flags, MB_OKCANCEL);
        QCOMPARE(seen[3].kind, Kind::OwnedByForm);
        QCOMPARE(seen[3].owner, &form); // the window of the control given
        QVERIFY(!VisibleMessageBox());
    }

    // Real boxes, answered by clicking their buttons from a timer while the call
    // is blocked. `main` is the program's main window, `other` a second window.
    void realBoxes_data() {
        QTest::addColumn<int>("owner"); // 0 application window, 1 application box,
                                        // 2 main window, 3 second window
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("mainUsable");
        QTest::addColumn<bool>("otherUsable");
        const QList<int> ok{QMessageBox::Ok};
        const QList<int> okCancel{QMessageBox::Ok, QMessageBox::Cancel};
        QTest::newRow("application window: error, OK")
            << 0 << MB_ICONERROR << "没有找到密匙文件！"
            << "没有找到密匙文件！" << int(QMessageBox::Critical) << ok << int(QMessageBox::Ok)
            << IDOK << true << true;
        QTest::newRow("application box: OK and Cancel, no icon")
            << 1 << MB_OKCANCEL << "解密异常！"
            << "解密异常！" << int(QMessageBox::NoIcon) << okCancel << int(QMessageBox::Cancel)
            << IDCANCEL << false << false;
        QTest::newRow("application box: OK pressed")
            << 1 << MB_OKCANCEL << "<b>不是标记</b>"
            << "<b>不是标记</b>" << int(QMessageBox::NoIcon) << okCancel << int(QMessageBox::Ok)
            << IDOK << false << false;
        QTest::newRow("main window: information, lone carriage return")
            << 2 << MB_ICONINFORMATION << "第一行\r 第二行\r\n第三行"
            << "第一行\n 第二行\n第三行" << int(QMessageBox::Information) << ok
            << int(QMessageBox::Ok) << IDOK << false << true;
        QTest::newRow("second window: only that one blocked")
            << 3 << MB_ICONERROR << "x"
            << "x" << int(QMessageBox::Critical) << ok << int(QMessageBox::Ok) << IDOK << true
            << false;
    }
    void realBoxes() {
        QFETCH(int, owner);
        QFETCH(unsigned, flags);
        QFETCH(QString, text);
        QFETCH(QString, shownText);
        QFETCH(int, icon);
        QFETCH(QList<int>, buttons);
        QFETCH(int, press);
        QFETCH(int, result);
        QFETCH(bool, mainUsable);
        QFETCH(bool, otherUsable);

        CountingWindow main(QPoint(20, 20));
        CountingWindow other(QPoint(300, 20));
        main.window.show();
        other.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        QVERIFY(QTest::qWaitForWindowExposed(&other.window));

        struct Seen {
            bool shown = false, returnedEarly = false, mainUsable = false, otherUsable = false;
            QString text, caption;
            Qt::TextFormat format = Qt::AutoText;
            int icon = -1;
            QList<int> buttons;
        } seen;
        bool returned = false;
        const WhenABoxShows pressing([&](QMessageBox* box) {
            seen.shown = true;
            seen.returnedEarly = returned;
            seen.text = box->text();
            seen.caption = box->windowTitle();
            seen.format = box->textFormat();
            seen.icon = box->icon();
            QAbstractButton* toPress = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                seen.buttons << box->standardButton(button);
                if (box->standardButton(button) == press)
                    toPress = button;
            }
            seen.mainUsable = main.TakesAClick();
            seen.otherUsable = other.TakesAClick();
            if (!toPress)
                toPress = box->buttons().first();
            QTest::mouseClick(toPress, Qt::LeftButton);
        });

        const QString caption = QStringLiteral("标题");
        int answer = 0;
        switch (owner) {
        case 0:
            answer = MessageBoxA(Application->Handle(), text, caption, flags);
            break;
        case 1:
            answer = Application->MessageBox(text, caption, flags);
            break;
        case 2:
            answer = MessageBoxA(main.button, text, caption, flags);
            break;
        case 3:
            answer = MessageBoxA(&other.window, text, caption, flags);
            break;
        }
        returned = true;

        QVERIFY(seen.shown);
        QVERIFY(!seen.returnedEarly);
        QCOMPARE(answer, result);
        QCOMPARE(seen.text, shownText);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.caption, caption);
        QCOMPARE(seen.icon, icon);
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(seen.mainUsable, mainUsable);
        QCOMPARE(seen.otherUsable, otherUsable);
        QVERIFY(!VisibleMessageBox());
        // Once the box is gone every window takes clicks again.
        QVERIFY(main.TakesAClick());
        QVERIFY(other.TakesAClick());
    }

    // Escape or the close button answers Cancel where there is one, else OK.
    void closedWithoutAButton_data() {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<int>("result");
        QTest::newRow("OK alone") << MB_ICONERROR << IDOK;
        QTest::newRow("OK and Cancel") << MB_OKCANCEL << IDCANCEL;
    }
    void closedWithoutAButton() {
        QFETCH(unsigned, flags);
        QFETCH(int, result);
        const WhenABoxShows pressing(
            [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QCOMPARE(MessageBoxA(Application->Handle(), QStringLiteral("t"), QString(), flags), result);
    }

    // A real box shows each line of its text whole, however long it is, and in the
    // program's Chinese interface font: the introduction is two lines, never three.
    void realBoxKeepsEachLineWholeInTheChineseFont() {
        const QString first =
            QStringLiteral("《Zandrel》是一个系列，支持对Windows系统所有文件的加密/解密！");
        const QString second = QStringLiteral(
            " （如：*.AVI;*.DAT;*.MP3;*.HTM;*.TXT;*.EXE;*.COM;*.BMP;*.JPG;*.GIF...）");
        struct Seen {
            bool shown = false;
            int labelHeight = 0, labelWidth = 0, lineSpacing = 1, secondWidth = 0;
            bool labelInsideBox = false;
            QString family;
        } seen;
        // Its fixed size reaches the window system first, its widgets after.
        const auto sized = [](QMessageBox* box) { return box->size() == box->maximumSize(); };
        const WhenABoxShows pressing(
            [&](QMessageBox* box) {
                seen.shown = true;
                seen.family = QFontInfo(box->font()).family();
                for (QLabel* label : box->findChildren<QLabel*>()) {
                    if (label->text() != box->text())
                        continue;
                    const QFontMetrics metrics = label->fontMetrics();
                    seen.labelHeight = label->height();
                    seen.labelWidth = label->width();
                    seen.lineSpacing = metrics.lineSpacing();
                    seen.secondWidth = metrics.horizontalAdvance(second);
                    seen.labelInsideBox = box->rect().contains(label->geometry());
                }
                box->accept();
            },
            sized);
        MessageBoxA(nullptr, first + QChar('\r') + second, QStringLiteral("Zandrelv1.2"),
                    MB_ICONINFORMATION);
        QVERIFY(seen.shown);
        QCOMPARE(seen.family, QStringLiteral("Noto Sans CJK SC"));
        QVERIFY2(
            seen.labelHeight >= 2 * seen.lineSpacing && seen.labelHeight < 3 * seen.lineSpacing,
            qPrintable(
                QString("%1 px high, lines of %2").arg(seen.labelHeight).arg(seen.lineSpacing)));
        QVERIFY2(seen.labelWidth >= seen.secondWidth,
                 qPrintable(QString("%1 < %2").arg(seen.labelWidth).arg(seen.secondWidth)));
        QVERIFY(seen.labelInsideBox);
    }

    // The window manager cuts a title wider than the box; a short text under a long
    // title still gets a box as wide as the title bar needs for the whole title.
    void realBoxIsAsWideAsItsTitle() {
        const QString caption = QStringLiteral("Zandrelv1.2 文件监督：帮助失败！");
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        // The title and, beside it, a window icon and three buttons, each at least as
        // wide as a line of the title is high (Qt's own allowance is less than that).
        const QFontMetrics metrics(titleFont);
        const int needed = metrics.horizontalAdvance(caption) + 4 * metrics.height();
        int width = 0;
        const WhenABoxShows pressing(
            [&](QMessageBox* box) {
                width = box->width();
                box->accept();
            },
            [](QMessageBox* box) { return box->size() == box->maximumSize(); });
        MessageBoxA(nullptr, QStringLiteral("不存在！"), caption, MB_ICONERROR);
        QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
        // and never wider than the screen
        const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
        QCOMPARE(TitleBarWidthFor(QString(400, QChar(0x6587)), QGuiApplication::primaryScreen()),
                 screen);
    }
};

ZANDREL_TEST_MAIN(MessageBoxTest)
#include "MessageBoxesTest.moc"
