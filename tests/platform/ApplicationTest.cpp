// The application object: the exception box text, exceptions escaping handlers,
// the main loop's end, tooltips and the layout's font names.
#include "platform/Exception.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TestMain.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QToolTip>
#include <stdexcept>

namespace {

// A form that refuses to close the first time it is asked.
class StubbornForm : public TForm {
public:
    StubbornForm() : TForm(nullptr) {}
    // Counts close events, refused ones included; the main loop test reads it to prove that both
    // of its requests arrived.
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        // The counter is raised before it is tested, so request 1 is ignored and the form stays
        // visible, while from request 2 on TForm's own handling runs.
        if (++closeRequests == 1)
            event->ignore();
        else
            TForm::closeEvent(event);
    }
};

// The kinds of exception the boundary is tried with, by row.
[[noreturn]] void ThrowKind(int kind) {
    // Kinds 0, 1 and 3 are matched here; any other number, such as the 2 in the table below, falls
    // through to the int, which has no base class in common with the rest.
    if (kind == 0)
        throw EConvertError(QStringLiteral("'x1' is not a valid integer value"));
    if (kind == 1)
        throw std::runtime_error("内存不足");
    if (kind == 3)
        throw std::bad_alloc();
    throw 42;
}

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT
private slots:
    void exceptionBoxText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "";
        // The rows pin the rule to the last character's code, compared with the full stop's
        // U+002E: a stop is added when the code is higher. So "/" (U+002F) gains one, "-" (U+002D)
        // and "!" (U+0021) do not, and the wide "！" (U+FF01) does. An empty message has no last
        // character and stays empty.
        QTest::newRow("ends in full stop") << "已完成."
                                           << "已完成.";
        QTest::newRow("ends in letter") << "'abc' is not a valid integer value"
                                        << "'abc' is not a valid integer value.";
        QTest::newRow("ends in Chinese") << "密匙文件错误"
                                         << "密匙文件错误.";
        QTest::newRow("ends in Chinese full stop") << "出错了！"
                                                   << "出错了！.";
        QTest::newRow("ends below full stop") << "what!"
                                              << "what!";
        QTest::newRow("ends in minus") << "range -"
                                       << "range -";
        QTest::newRow("ends just above full stop") << "C:/dir/"
                                                   << "C:/dir/.";
    }
    void exceptionBoxText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(TApplication::ExceptionBoxText(message), shown);
    }

    void escapedExceptionIsShownAndTheLoopGoesOn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Exception") << 0 << "'x1' is not a valid integer value.";
        // The message leaves what() as bytes, so the Chinese survives only if they are decoded as
        // UTF-8; the full stop rule then applies to it as to the first row.
        QTest::newRow("std::exception as UTF-8") << 1 << "内存不足.";
        // An int carries no message: the box is still shown, with an empty text that gets no full
        // stop.
        QTest::newRow("anything else") << 2 << "";
        QTest::newRow("std::bad_alloc") << 3 << "std::bad_alloc.";
    }
    void escapedExceptionIsShownAndTheLoopGoesOn() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QList<MessageBoxRequest> boxes;
        // Answering IDOK in place of a real box keeps the test from waiting for a user, and the
        // recorded requests are what the checks read.
        SetMessageBoxHandler([&](const MessageBoxRequest& request) {
            boxes.append(request);
            return IDOK;
        });

        QWidget window;
        auto* thrower = new QPushButton(QStringLiteral("throw"), &window);
        auto* counter = new QPushButton(QStringLiteral("count"), &window);
        counter->move(0, 40);
        int counted = 0;
        // The exception leaves a slot in the middle of Qt's event delivery. Nothing in the test
        // catches it, so merely getting past mouseClick shows that it was stopped on the way.
        connect(thrower, &QPushButton::clicked, [kind] { ThrowKind(kind); });
        connect(counter, &QPushButton::clicked, [&] { ++counted; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(thrower, Qt::LeftButton);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, MessageBoxRequest::Kind::ExceptionBox);
        QCOMPARE(boxes[0].text, shown);
        QCOMPARE(boxes[0].caption, QStringLiteral("Zandrelv1.2"));
        QCOMPARE(boxes[0].flags, MB_OK | MB_ICONERROR);

        // The same button works again, other handlers run, timers still fire.
        QTest::mouseClick(thrower, Qt::LeftButton);
        QCOMPARE(boxes.size(), 2);
        QTest::mouseClick(counter, Qt::LeftButton);
        QCOMPARE(counted, 1);
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        QTRY_VERIFY(fired);
        SetMessageBoxHandler(nullptr);
    }

    // The program's start-up goes through the same boundary as its handlers: an
    // exception there gets the same box with the same text.
    void startUpExceptionGetsTheSameBox_data() { escapedExceptionIsShownAndTheLoopGoesOn_data(); }
    void startUpExceptionGetsTheSameBox() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QList<MessageBoxRequest> boxes;
        SetMessageBoxHandler([&](const MessageBoxRequest& request) {
            boxes.append(request);
            return IDOK;
        });
        // The callable runs inside this call, so its box is recorded by the time the call returns.
        // The result is 0 although the callable threw.
        const int code = Application->RunGuarded([kind] { ThrowKind(kind); });
        // The handler refers to the local list, so it is removed before the checks, which leave
        // the slot at once when they fail.
        SetMessageBoxHandler(nullptr);
        QCOMPARE(code, 0);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, MessageBoxRequest::Kind::ExceptionBox);
        QCOMPARE(boxes[0].text, shown);
    }

    // The real box, closed by its button: error icon, OK alone, the title.
    void realExceptionBoxFromATimer() {
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QMessageBox::StandardButton> buttons;
        QString okText;
        // The timer needs a running event loop to fire, so the answer to the box can be set up
        // after it and still be in place first.
        QTimer::singleShot(0, [] { throw Exception(QStringLiteral("坏了")); });
        const WhenABoxShows pressing([&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* button : box->buttons())
                buttons << box->standardButton(button);
            okText = box->buttons().first()->text();
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        });
        // A filled button list shows that the callback saw the box. The second wait lets the click
        // take the box off the screen before the copied values are compared.
        QTRY_VERIFY_WITH_TIMEOUT(!buttons.isEmpty(), 20000);
        QTRY_VERIFY(!VisibleMessageBox());
        QCOMPARE(text, QStringLiteral("坏了."));
        QCOMPARE(title, QStringLiteral("Zandrelv1.2"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        QCOMPARE(okText.remove(QLatin1Char('&')),
                 QStringLiteral("确定")); // like the program's text
    }

    // Run() ends when the main form closes: not when it refuses to, not when
    // another window closes, and even while a box leaving it usable is open.
    void runEndsWhenTheMainFormCloses() {
        StubbornForm main;
        QWidget other;
        // The form is a local object, so the earlier pointer is put back right after Run(), before
        // a failing check could leave the application pointing at a destroyed form.
        TForm* previous = Application->MainForm;
        Application->MainForm = &main;
        QStringList steps;
        bool boxReturned = false;
        // These steps have to happen inside Run(), hence the timer. The first close is refused and
        // the main form stays visible, closing the other window changes nothing, and the second
        // close is accepted and ends the loop.
        QTimer::singleShot(0, [&] {
            other.show();
            main.close();
            steps << (main.isVisible() ? "refused" : "closed");
            other.close();
            steps << (main.isVisible() ? "other closed" : "main gone");
            // Queued before the box opens, because MessageBoxA holds up this function while the
            // box's own loop runs; the close is handled inside that loop.
            QTimer::singleShot(0, [&] { main.close(); });
            MessageBoxA(Application->Handle(), QStringLiteral("open"), QString(), MB_OK);
            boxReturned = true;
        });
        bool timedOut = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Turns a hang into a failure: if Run() has not ended after 60 seconds, exit(1) ends it,
        // and the flag tells this end from the expected one.
        connect(&watchdog, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(60000);
        Application->Run();
        watchdog.stop();
        Application->MainForm = previous;
        QVERIFY(!timedOut);
        QCOMPARE(steps, QStringList({"refused", "other closed"}));
        QCOMPARE(main.closeRequests, 2);
        QVERIFY(boxReturned);
        // Nobody pressed the box's button, so it may still be on the screen; deleting it keeps
        // later searches for a visible box from finding it.
        if (QMessageBox* box = VisibleMessageBox())
            delete box;

        // Loops started after Run() work as before.
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        QTRY_VERIFY(fired);
    }

    void processMessagesHandlesPendingEventsAndReturns() {
        int handled = 0;
        // Queued calls are posted rather than run, so the count is still 0 after this loop, and
        // one ProcessMessages() has to deliver all three.
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(
                this, [&] { ++handled; }, Qt::QueuedConnection);
        Application->ProcessMessages();
        QCOMPARE(handled, 3);
        Application->ProcessMessages(); // nothing pending: returns at once
    }

    void toolTipsNeverPopUp() {
        QPushButton button(QStringLiteral("b"));
        button.setToolTip(QStringLiteral("不该出现"));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // Sending the help event directly replaces the wait for a resting mouse pointer. It takes
        // the same point twice, in the button's and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&button, &help);
        QVERIFY(!QToolTip::isVisible());
    }

    void layoutFontNamesResolveToChineseFaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("face");
        QTest::newRow("Song") << "宋体"
                              << "UMing";
        QTest::newRow("Kai") << "楷体_GB2312"
                             << "UKai";
    }
    void layoutFontNamesResolveToChineseFaces() {
        QFETCH(QString, name);
        QFETCH(QString, face);
        QFont font(name);
        font.setPixelSize(12);
        // Font matching substitutes another family without an error, so the resolved family is
        // checked by a part of its name, and a Chinese character must have a glyph in it.
        QVERIFY2(QFontInfo(font).family().contains(face), qPrintable(QFontInfo(font).family()));
        QVERIFY(QFontMetrics(font).inFont(QChar(u'密')));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the code moc generates for it has to be
// included after the class.
ZANDREL_TEST_MAIN(ApplicationTest)
#include "ApplicationTest.moc"
