// The window while an encryption or a decryption runs: what works, what waits, and
// which of the operation's files other commands may not touch.
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include <QCursor>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class BusyTest : public CommandTest {
    Q_OBJECT
private slots:
    void windowDuringAnOperation_data() {
        QTest::addColumn<bool>("encrypt");
        QTest::newRow("encrypt") << true;
        QTest::newRow("decrypt") << false;
    }

    void windowDuringAnOperation() {
        QFETCH(bool, encrypt);
        Workspace workspace;
        WriteFullKeyFile(workspace.Path("k.key"));
        const QByteArray plain = SampleBytes(300000);
        const QByteArray cipher = CipherTextOf(workspace.Path("k.key"), plain, 321);
        WriteBytes(workspace.Path("in.dat"), encrypt ? plain : cipher);
        // No earlier output: the backup name is free, so only the operation's hold on
        // the file can stop another command from moving it.
        const QString output = workspace.Path("out.txt");

        WindowFixture window;
        QVERIFY(window.ChooseAll(workspace.Path("k.key"), workspace.Path("in.dat"), output));
        window->LabeledEdit1->setText("321");
        BoxRecorder boxes;

        // Seen from inside the operation, at its first event pump.
        struct {
            bool probed = false;
            bool running = false;
            bool encryptEnabled = true, decryptEnabled = true, createEnabled = false;
            bool fieldsEnabled = false;
            TCursor cursor = crDefault;
            bool closed = true, visibleAfterClose = false;
            QString statusAfterClose;
            QStringList nestedBoxes;
            bool disabledAfterNested = false;
            QByteArray nestedKeyStart;
            bool dropped = false;
        } seen;
        QTimer::singleShot(0, &*window, [&] {
            seen.probed = true;
            seen.running = window->IsOperationRunning();
            seen.encryptEnabled = window->Button2->isEnabled();
            seen.decryptEnabled = window->Button3->isEnabled();
            seen.createEnabled = window->Button1->isEnabled();
            seen.fieldsEnabled =
                window->LabeledEdit1->isEnabled() && window->LabeledEdit2->isEnabled() &&
                window->LabeledEdit3->isEnabled() && window->LabeledEdit4->isEnabled();
            seen.cursor = CursorOf(&*window);
            seen.closed = window->close();
            seen.visibleAfterClose = window->isVisible();
            seen.statusAfterClose = window->Panel1->Caption();
            // Saving a key over the running operation's output is refused; another
            // key is made as usual.
            QVERIFY(window.CreateKey(output));
            QVERIFY(window.CreateKey(workspace.Path("new.key")));
            seen.nestedBoxes = boxes.Texts();
            seen.nestedKeyStart = ReadBytes(workspace.Path("new.key")).left(4);
            seen.disabledAfterNested =
                !window->Button2->isEnabled() && !window->Button3->isEnabled();
            // A new output dropped meanwhile is for the next command.
            seen.dropped = window.DropUrls(window->LabeledEdit4,
                                           {QUrl::fromLocalFile(workspace.Path("next.txt"))});
        });
        encrypt ? window.Encrypt() : window.Decrypt();

        QVERIFY2(seen.probed && seen.running, "the operation never handled events");
        QVERIFY(!seen.encryptEnabled && !seen.decryptEnabled);
        QVERIFY(seen.createEnabled && seen.fieldsEnabled);
        QCOMPARE(seen.cursor, crHourGlass);
        QVERIFY(!seen.closed && seen.visibleAfterClose);
        QCOMPARE(seen.statusAfterClose,
                 encrypt ? QString("正在加密……完成后关闭窗口，按 Esc 键立即取消")
                         : QString("正在解密……完成后关闭窗口，按 Esc 键立即取消"));
        QCOMPARE(seen.nestedBoxes, QStringList{"创建密匙文件失败！"});
        QCOMPARE(seen.nestedKeyStart, QByteArray("\xA0\x86\x03\x00", 4));
        QVERIFY(seen.disabledAfterNested);

        // The operation ran to its end undisturbed, and only then does the window close.
        QCOMPARE(boxes.Texts(), QStringList{"创建密匙文件失败！"});
        QVERIFY(ReadBytes(output) == (encrypt ? cipher : plain));
        QVERIFY(seen.dropped);
        QCOMPARE(window->LabeledEdit4->text(), workspace.Path("next.txt"));
        QVERIFY(!QFile::exists(workspace.Path("next.txt")));
        QVERIFY(window->Button2->isEnabled() && window->Button3->isEnabled());
        QVERIFY(!window->IsOperationRunning());
        QCOMPARE(CursorOf(&*window), crDefault);
        QVERIFY(window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
    }

    // However a run ends, the focus is back on its button, not in a field where the
    // next key would replace the path; the line says how it ended, and the hint under
    // the pointer takes over only once the pointer moves onto another control.
    void afterARun_data() {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<QString>("ending"); // "done", "cancel" or "fail"
        QTest::addColumn<QString>("status");
        QTest::newRow("encrypted") << true << "done"
                                   << "已完成加密";
        QTest::newRow("decrypted") << false << "done"
                                   << "已完成解密";
        QTest::newRow("encryption cancelled") << true << "cancel"
                                              << "已取消加密";
        QTest::newRow("decryption cancelled") << false << "cancel"
                                              << "已取消解密";
        // A failure says so in its box, and the line says why.
        QTest::newRow("decryption failed") << false << "fail"
                                           << "解密失败：输入文件不是有效的密文";
    }

    void afterARun() {
        QFETCH(bool, encrypt);
        QFETCH(QString, ending);
        QFETCH(QString, status);
        Workspace workspace;
        WriteFullKeyFile(workspace.Path("k.key"));
        const QByteArray plain = SampleBytes(300000);
        QByteArray cipher = CipherTextOf(workspace.Path("k.key"), plain, 321);
        if (ending == "fail")
            cipher.append(" 99999999"); // beyond any key
        WriteBytes(workspace.Path("in.dat"), encrypt ? plain : cipher);

        WindowFixture window;
        QVERIFY(window.ChooseAll(workspace.Path("k.key"), workspace.Path("in.dat"),
                                 workspace.Path("out.txt")));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*window));
        window->LabeledEdit1->setText("321");
        QPushButton* button = encrypt ? window->Button2 : window->Button3;
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        Application->UpdateHintNow();
        BoxRecorder boxes;
        QWidget* focusDuringTheRun = nullptr;
        QTimer::singleShot(0, &*window, [&] {
            focusDuringTheRun = QApplication::focusWidget();
            // The user watches the bar meanwhile.
            QCursor::setPos(window->ProgressBar1->mapToGlobal(QPoint(5, 5)));
            if (ending == "cancel")
                window.PressKey(&*window, Qt::Key_Escape);
        });
        encrypt ? window.Encrypt() : window.Decrypt();

        // Nor in a field meanwhile, where a key would replace the path.
        QVERIFY2(focusDuringTheRun == window->ProgressBar1,
                 focusDuringTheRun ? focusDuringTheRun->metaObject()->className() : "none");
        QCOMPARE(boxes.Texts(), ending == "fail" ? QStringList{"解密异常！"} : QStringList{});
        QCOMPARE(QApplication::focusWidget(), button);
        QCOMPARE(window->Panel1->Caption(), status);
        // The loop goes idle with the pointer where it rested at the end.
        Application->UpdateHintNow();
        QCOMPARE(window->Panel1->Caption(), status);
        QCursor::setPos(window->Label2->mapToGlobal(QPoint(5, 5)));
        Application->UpdateHintNow();
        QCOMPARE(window->Panel1->Caption(), QString("创建密匙文件相关操作。"));
    }
};

ZANDREL_TEST_MAIN(BusyTest)
#include "BusyTest.moc"
