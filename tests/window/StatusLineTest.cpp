// The status line follows the pointer: it shows the hint of the control under it,
// or of the first container outward that has one, and nothing elsewhere.
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QCursor>
#include <QGroupBox>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

// Each table row names a widget by string; Widget() turns the name into a pointer, PointAt() moves
// the pointer there and refreshes the hint, and Panel1's caption is the result compared. One
// window serves the whole class, so the caption left by one test is still there in the next, and
// each test first points at a place whose text differs from the one it expects.
class StatusLineTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> fixture;
    // Borrowed from the fixture: usable from initTestCase() until cleanupTestCase().
    TVuvirOvuzM* window = nullptr;

    // Looks the name up by content in a table rebuilt from the live window on each call, so the
    // data rows need to hold no widget pointers. A new row needs its name entered here too.
    QWidget* Widget(const QByteArray& name) {
        TVuvirOvuzM& w = *window;
        const std::pair<const char*, QWidget*> widgets[] = {
            {"Button1", w.Button1},
            {"Label2", w.Label2},
            {"GroupBox1", w.GroupBox1},
            {"LabeledEdit1", w.LabeledEdit1},
            {"LabeledEdit3", w.LabeledEdit3},
            {"LabeledEdit4.EditLabel", w.LabeledEdit4->EditLabel},
            {"LabeledEdit1.EditLabel", w.LabeledEdit1->EditLabel},
            {"GroupBox2", w.GroupBox2},
            {"Button2", w.Button2},
            {"Button3", w.Button3},
            {"ProgressBar1", w.ProgressBar1},
            {"Bevel1", w.Bevel1},
            {"Panel1", w.Panel1},
            {"MainMenu1", w.MainMenu1},
        };
        for (const auto& [widgetName, widget] : widgets)
            if (name == widgetName)
                return widget;
        // qFatal() ends the program, so a misspelt name stops the run and no return is needed
        // here.
        qFatal("no widget %s", name.constData());
    }

    // Where the pointer rests on the widget: its centre, or `offset` from its
    // top-left corner for the free parts of the group boxes.
    static QPoint Spot(QWidget* widget, QPoint offset) {
        // isNull() is true for (0, 0), so an offset of exactly the top-left corner also means the
        // centre.
        return widget->mapToGlobal(offset.isNull() ? widget->rect().center() : offset);
    }

    // Runs a real event loop, which blocks between timer ticks, until `done` holds.
    static bool RunLoopUntil(const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer tick;
        // The condition is tested only on a tick, so it is first looked at after about 20 ms, even
        // if it already holds.
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        tick.start(20);
        // Caps the wait at 30 seconds, so a condition that never holds gives false instead of
        // hanging the test.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        // Asked again because the loop may have ended through the time limit.
        return done();
    }

    void PointAt(QWidget* widget, QPoint offset = {}) {
        QCursor::setPos(Spot(widget, offset));
        // Refreshes the hint directly, so the caption can be read at once without running an event
        // loop.
        Application->UpdateHintNow();
    }

private slots:
    void initTestCase() {
        fixture = std::make_unique<WindowFixture>();
        window = fixture->get();
        QCOMPARE(window->Panel1->Caption(), QString());
    }
    void cleanupTestCase() {
        window = nullptr;
        fixture.reset();
    }

    void followsThePointer_data() {
        QTest::addColumn<QByteArray>("widget");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QString>("expected");
        const QString group1 = QStringLiteral("创建密匙文件相关操作。");
        const QString group2 = QStringLiteral("加密或解密文件相关操作。");
        QTest::newRow("Button1") << QByteArray("Button1") << QPoint()
                                 << QStringLiteral("创建随机KEY文件");
        // Label2 is expected to show the same text as the free part of GroupBox1: the hint comes
        // from the container.
        QTest::newRow("Label2") << QByteArray("Label2") << QPoint() << group1;
        QTest::newRow("GroupBox1 free part")
            << QByteArray("GroupBox1") << QPoint(385, 80) << group1;
        QTest::newRow("LabeledEdit1")
            << QByteArray("LabeledEdit1") << QPoint() << QStringLiteral("此选项加密时使用");
        QTest::newRow("LabeledEdit3") << QByteArray("LabeledEdit3") << QPoint() << group2;
        QTest::newRow("LabeledEdit4 label")
            << QByteArray("LabeledEdit4.EditLabel") << QPoint() << group2;
        // The label does not share its edit's hint: LabeledEdit1 itself expects its own text, its
        // label the group's.
        QTest::newRow("LabeledEdit1 label")
            << QByteArray("LabeledEdit1.EditLabel") << QPoint() << group2;
        QTest::newRow("GroupBox2 free part")
            << QByteArray("GroupBox2") << QPoint(220, 195) << group2;
        QTest::newRow("Button2") << QByteArray("Button2") << QPoint() << QStringLiteral("开始加密");
        QTest::newRow("Button3") << QByteArray("Button3") << QPoint() << QStringLiteral("开始解密");
        QTest::newRow("ProgressBar1")
            << QByteArray("ProgressBar1") << QPoint() << QStringLiteral("加密或解密进度。");
        // From here on the expected text is empty, which makes followsThePointer() start from
        // Button1 instead of Bevel1.
        QTest::newRow("Bevel1") << QByteArray("Bevel1") << QPoint() << QString();
        QTest::newRow("status line") << QByteArray("Panel1") << QPoint() << QString();
        QTest::newRow("menu bar") << QByteArray("MainMenu1") << QPoint() << QString();
        QTest::newRow("menu bar past its items")
            << QByteArray("MainMenu1") << QPoint(460, 5) << QString();
    }
    void followsThePointer() {
        QFETCH(QByteArray, widget);
        QFETCH(QPoint, offset);
        QFETCH(QString, expected);
        // Start from a place with another text, so the line must change to pass.
        PointAt(expected.isEmpty() ? static_cast<QWidget*>(window->Button1) : window->Bevel1);
        // Guards the starting point: for Button2 the line is empty over Bevel1, so the later match
        // can only come from the second move.
        QVERIFY(window->Panel1->Caption() != expected);
        PointAt(Widget(widget), offset);
        QCOMPARE(window->Panel1->Caption(), expected);
    }

    void emptyOutsideTheWindow() {
        // Fills the line first, so that finding it empty afterwards shows it was cleared.
        PointAt(window->Button1);
        QCursor::setPos(window->frameGeometry().bottomRight() + QPoint(40, 40));
        Application->UpdateHintNow();
        QCOMPARE(window->Panel1->Caption(), QString());
    }

    // The real loop: the line changes once the loop has nothing left to do and waits.
    void followsThePointerWhenTheLoopIsIdle() {
        PointAt(window->Bevel1);
        const std::pair<QWidget*, QString> stops[] = {
            {window->Button2, QStringLiteral("开始加密")},
            {window->Label2, QStringLiteral("创建密匙文件相关操作。")},
        };
        for (const auto& [target, expected] : stops) {
            // Only the pointer moves here; calling PointAt() would refresh the hint itself and
            // leave the idle loop untested.
            QCursor::setPos(Spot(target, {}));
            QVERIFY(RunLoopUntil([&] { return window->Panel1->Caption() == expected; }));
        }
    }
};

ZANDREL_TEST_MAIN(StatusLineTest)
#include "StatusLineTest.moc"
