// The hint rule: the long hint of whatever lies under the pointer, worked out when
// the loop goes idle, announced only when it changed.
#include "platform/Controls.h"
#include "tests/support/TestMain.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

class HintTest : public QObject {
    Q_OBJECT

    // window (hint "窗口")
    //   menu bar
    //   group (hint "组|组的长提示")
    //     button  (hint "按钮|按钮的长提示")
    //     disabled (hint "禁用")
    //     label   (no hint)
    //     inner   (no hint) > deep (no hint)
    //   plain   (no hint)
    // bare window with no hint anywhere
    QWidget* window = nullptr;
    QMenuBar* menuBar = nullptr;
    QGroupBox* group = nullptr;
    QPushButton* button = nullptr;
    QPushButton* disabled = nullptr;
    QLabel* label = nullptr;
    QWidget* deep = nullptr;
    QWidget* plain = nullptr;
    QWidget* bare = nullptr;
    int announced = 0;

    static QPoint Middle(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    static void PointAt(const QPoint& global) { QCursor::setPos(global); }

private slots:
    void initTestCase() {
        window = new QWidget;
        window->setGeometry(50, 50, 300, 260);
        SetHint(window, QStringLiteral("窗口"));
        menuBar = new QMenuBar(window);
        menuBar->addMenu(QStringLiteral("&H.帮助"))->addAction(QStringLiteral("关于..."));
        menuBar->setGeometry(0, 0, 300, 24);
        group = new QGroupBox(QStringLiteral("组"), window);
        group->setGeometry(0, 30, 300, 170);
        SetHint(group, QStringLiteral("组|组的长提示"));
        button = new QPushButton(QStringLiteral("按钮"), group);
        button->setGeometry(10, 20, 80, 30);
        SetHint(button, QStringLiteral("按钮|按钮的长提示"));
        disabled = new QPushButton(QStringLiteral("禁用"), group);
        disabled->setGeometry(100, 20, 80, 30);
        disabled->setEnabled(false);
        SetHint(disabled, QStringLiteral("禁用"));
        label = new QLabel(QStringLiteral("标签"), group);
        label->setGeometry(10, 60, 80, 20);
        auto* inner = new QWidget(group);
        inner->setGeometry(10, 90, 200, 60);
        deep = new QWidget(inner);
        deep->setGeometry(5, 5, 50, 30);
        plain = new QWidget(window);
        plain->setGeometry(0, 210, 300, 40);
        window->show();
        bare = new QWidget;
        bare->setGeometry(400, 50, 100, 100);
        bare->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(QTest::qWaitForWindowExposed(bare));
        Application->OnHint = [this] { ++announced; };
    }
    void cleanupTestCase() {
        Application->OnHint = nullptr;
        delete window;
        delete bare;
    }

    void longHintOfWhatLiesUnderThePointer_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("hint");
        QTest::newRow("button: long part") << "button"
                                           << "按钮的长提示";
        QTest::newRow("disabled control counts") << "disabled"
                                                 << "禁用";
        QTest::newRow("label: its container's") << "label"
                                                << "组的长提示";
        QTest::newRow("nested without hints") << "deep"
                                              << "组的长提示";
        QTest::newRow("free part of the group") << "group"
                                                << "组的长提示";
        QTest::newRow("window's own") << "plain"
                                      << "窗口";
        QTest::newRow("menu bar") << "menuBar"
                                  << "";
        QTest::newRow("window without any hint") << "bare"
                                                 << "";
        QTest::newRow("outside the program") << "outside"
                                             << "";
    }
    void longHintOfWhatLiesUnderThePointer() {
        QFETCH(QString, place);
        QFETCH(QString, hint);
        const QMap<QString, QWidget*> places{
            {"button", button}, {"disabled", disabled}, {"label", label}, {"deep", deep},
            {"plain", plain},   {"menuBar", menuBar},   {"bare", bare}};
        QPoint where = place == "group"     ? group->mapToGlobal(QPoint(250, 60))
                       : place == "outside" ? QPoint(700, 500)
                                            : Middle(places.value(place));
        // Start from a known other text, so each row is a change.
        PointAt(Middle(button));
        Application->UpdateHintNow();
        if (hint == Application->Hint) {
            PointAt(QPoint(700, 500));
            Application->UpdateHintNow();
        }
        PointAt(where);
        Application->UpdateHintNow();
        QCOMPARE(Application->Hint, hint);
    }

    void announcedOnlyWhenTheTextChanges() {
        PointAt(Middle(button));
        Application->UpdateHintNow();
        announced = 0;
        const QList<QPair<QPoint, int>> moves{
            {Middle(button), 0},   // same place
            {Middle(label), 1},    // to the group's text
            {Middle(deep), 1},     // same text from another widget: nothing new
            {Middle(disabled), 2}, // a new text
            {QPoint(700, 500), 3}, // empty
            {QPoint(710, 510), 3}, // still empty
        };
        for (const auto& [where, expected] : moves) {
            PointAt(where);
            Application->UpdateHintNow();
            QCOMPARE(announced, expected);
        }
    }

    // The real idle step runs when the loop is about to block, and only then: a
    // loop that merely pumps pending events leaves the text alone.
    void workedOutWhenTheLoopGoesIdle() {
        PointAt(QPoint(700, 500));
        Application->UpdateHintNow();
        PointAt(Middle(button));
        for (int i = 0; i < 5; ++i)
            Application->ProcessMessages();
        QCOMPARE(Application->Hint, QString());

        QEventLoop idle;
        Application->OnHint = [&] {
            ++announced;
            idle.quit();
        };
        QTimer::singleShot(30000, &idle, &QEventLoop::quit);
        idle.exec();
        Application->OnHint = [this] { ++announced; };
        QCOMPARE(Application->Hint, QStringLiteral("按钮的长提示"));
    }

    void emptyWhileAMenuIsOpen() {
        PointAt(Middle(button));
        Application->UpdateHintNow();
        QMenu* menu = menuBar->actions().first()->menu();
        menu->popup(menuBar->mapToGlobal(QPoint(0, 24)));
        QTRY_VERIFY(menu->isVisible());
        // The pointer still rests on the button, under the open menu or beside it.
        Application->UpdateHintNow();
        QCOMPARE(Application->Hint, QString());
        menu->hide();
        QTRY_VERIFY(!menu->isVisible());
        Application->UpdateHintNow();
        QCOMPARE(Application->Hint, QStringLiteral("按钮的长提示"));
    }
};

ZANDREL_TEST_MAIN(HintTest)
#include "HintsTest.moc"
