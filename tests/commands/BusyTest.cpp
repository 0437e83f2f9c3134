// The window while an encryption or a decryption runs: what works, what waits, and
// which of the operation's files other commands may not touch.
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include "platform/Shell.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

class BusyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetProgramDirectoryOverride(programDir_.path()); }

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

private:
    QTemporaryDir programDir_;
};

ZANDREL_TEST_MAIN(BusyTest)
#include "BusyTest.moc"
