// Esc during an encryption or a decryption: the operation stops at its next report
// point and the folder is left as it was before the command, with no box.
// Every Esc here is typed from inside the operation's first event pump (a zero
// timer runs there), so it always comes in the middle of the work.
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include "platform/FileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// A key, an input to encrypt or decrypt, and the expected result of each.
struct CipherFiles {
    QString key, plainPath, cipherPath;
    QByteArray plain, cipher;
};

CipherFiles MakeCipherFiles(const Workspace& workspace, int size) {
    CipherFiles files;
    files.key = workspace.Path("k.key");
    WriteFullKeyFile(files.key);
    files.plain = SampleBytes(size);
    files.cipher = CipherTextOf(files.key, files.plain, 321);
    files.plainPath = workspace.Path("plain.dat");
    files.cipherPath = workspace.Path("cipher.txt");
    WriteBytes(files.plainPath, files.plain);
    WriteBytes(files.cipherPath, files.cipher);
    return files;
}

// Runs the command with `inside` called at its first event pump.
void RunWithInFirstPump(WindowFixture& window, bool encrypt, const std::function<void()>& inside) {
    QTimer::singleShot(0, &*window, inside);
    encrypt ? window.Encrypt() : window.Decrypt();
}

} // namespace

class CancelTest : public CommandTest {
    Q_OBJECT
private slots:
    void escLeavesTheFolderAsBefore_data() {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("earlier");     // the output file's content, or none
        QTest::addColumn<QByteArray>("olderBackup"); // what its backup name holds, or none

        const QByteArray none;
        QTest::newRow("encrypt over an earlier output")
            << true << 300000 << QByteArray("earlier") << none;
        QTest::newRow("encrypt, no earlier output") << true << 300000 << none << none;
        QTest::newRow("encrypt over an earlier output, older backup")
            << true << 300000 << QByteArray("earlier") << QByteArray("older");
        QTest::newRow("decrypt over an earlier output, older backup")
            << false << 300000 << QByteArray("earlier") << QByteArray("older");
        QTest::newRow("decrypt, no earlier output") << false << 300000 << none << none;
        // Its first report point is its last: everything is produced, still none of it stays.
        QTest::newRow("one byte, cancelled at the last report point")
            << true << 1 << QByteArray("earlier") << none;
    }

    void escLeavesTheFolderAsBefore() {
        QFETCH(bool, encrypt);
        QFETCH(int, size);
        QFETCH(QByteArray, earlier);
        QFETCH(QByteArray, olderBackup);

        Workspace workspace;
        const CipherFiles files = MakeCipherFiles(workspace, size);
        const QString output = workspace.Path("out.txt");
        if (!earlier.isNull())
            WriteBytes(output, earlier);
        if (!olderBackup.isNull())
            WriteBytes(workspace.Path("out.BAK"), olderBackup);

        WindowFixture window;
        QVERIFY(window.ChooseAll(files.key, encrypt ? files.plainPath : files.cipherPath, output));
        window->LabeledEdit1->setText("321");
        QCOMPARE(QDir::currentPath(), workspace.Root());
        // The older backup too: it may be the only copy of an earlier cipher text.
        const QMap<QString, QByteArray> expected = Snapshot(workspace.Root());

        BoxRecorder boxes;
        struct {
            QString status;
            int progress = -1;
            bool outputWritten = false;
            bool olderBackupHeld = false;
        } seen;
        RunWithInFirstPump(window, encrypt, [&] {
            // No other command can take the older backup away meanwhile.
            seen.olderBackupHeld =
                olderBackup.isNull() ||
                (ReadBytes(workspace.Path(".out.BAK.zandrel-parked")) == olderBackup &&
                 !DeleteFile(workspace.Path(".out.BAK.zandrel-parked")));
            seen.status = window->Panel1->Caption();
            seen.progress = window->ProgressBar1->value();
            // The new output is there, the earlier one lies at its backup name. An
            // encryption has written its header; a decryption's first bytes may
            // still be on their way to their place in the file.
            seen.outputWritten =
                (encrypt ? !ReadBytes(output).isEmpty() : QFileInfo::exists(output)) &&
                (earlier.isNull() || ReadBytes(workspace.Path("out.BAK")) == earlier);
            // Typed into the focused field, as a user does; the field passes it on.
            window->LabeledEdit2->setFocus();
            window.PressKey(window->LabeledEdit2, Qt::Key_Escape);
        });

        QCOMPARE(seen.status,
                 encrypt ? QString("正在加密……按 Esc 键取消") : QString("正在解密……按 Esc 键取消"));
        QVERIFY2(seen.outputWritten, "the operation was not under way when Esc came");
        QVERIFY(seen.olderBackupHeld);
        if (size > 1)
            QVERIFY(seen.progress < 100);

        QCOMPARE(boxes.Texts(), QStringList{});
        QCOMPARE(Snapshot(workspace.Root()), expected);
        QCOMPARE(window->Panel1->Caption(),
                 encrypt ? QString("已取消加密") : QString("已取消解密"));
        QCOMPARE(window->ProgressBar1->value(), 0);
        QVERIFY(window->Button2->isEnabled() && window->Button3->isEnabled());
        QVERIFY(!window->IsOperationRunning() && !window->IsCancelRequested());
        QCOMPARE(CursorOf(&*window), crDefault);

        // The window works at once: the same command again runs to its end.
        encrypt ? window.Encrypt() : window.Decrypt();
        QCOMPARE(boxes.Texts(), QStringList{});
        QVERIFY(ReadBytes(output) == (encrypt ? files.cipher : files.plain));
        if (!earlier.isNull())
            QCOMPARE(ReadBytes(workspace.Path("out.BAK")), earlier);
        QCOMPARE(window->Panel1->Caption(),
                 encrypt ? QString("已完成加密") : QString("已完成解密"));
    }

    void escWithoutAnOperationDoesNothing() {
        WindowFixture window;
        window->Panel1->SetCaption("unchanged");
        window.PressKey(&*window, Qt::Key_Escape);
        QVERIFY(!window->IsCancelRequested());
        // The next operation is not cancelled by an Esc that came before it.
        Workspace workspace;
        const CipherFiles files = MakeCipherFiles(workspace, 5000);
        QVERIFY(window.ChooseAll(files.key, files.plainPath, workspace.Path("out.txt")));
        window->LabeledEdit1->setText("321");
        BoxRecorder boxes;
        window.Encrypt();
        QCOMPARE(boxes.Texts(), QStringList{});
        QVERIFY(ReadBytes(workspace.Path("out.txt")) == files.cipher);
    }

    // The backup lies in the folder that was current when the command started; a drop
    // meanwhile moves the current directory, and a key created meanwhile stays.
    void escAfterNestedCommandsRestoresTheStartingFolder() {
        Workspace workspace;
        const CipherFiles files = MakeCipherFiles(workspace, 300000);
        QVERIFY(QDir(workspace.Root()).mkpath("out") && QDir(workspace.Root()).mkpath("other"));
        const QString output = workspace.Path("out/out.txt");
        WriteBytes(output, "earlier");
        WriteBytes(workspace.Path("other/next.dat"), "next input");

        WindowFixture window;
        QVERIFY(window.ChooseAll(files.key, files.plainPath, output));
        window->LabeledEdit1->setText("321");
        const QMap<QString, QByteArray> before = Snapshot(workspace.Root());

        BoxRecorder boxes;
        bool dropped = false, created = false;
        RunWithInFirstPump(window, true, [&] {
            dropped = window.DropUrls(window->LabeledEdit2,
                                      {QUrl::fromLocalFile(workspace.Path("other/next.dat"))});
            created = window.CreateKey(workspace.Path("other/new.key"));
            window.PressKey(&*window, Qt::Key_Escape);
        });
        QVERIFY(dropped && created);

        QMap<QString, QByteArray> expected = before;
        expected.insert("other/new.key", ReadBytes(workspace.Path("other/new.key")));
        QCOMPARE(expected.value("other/new.key").size(), 231076);
        QCOMPARE(Snapshot(workspace.Root()), expected);
        QCOMPARE(boxes.Texts(), QStringList{});
        QCOMPARE(window->Panel1->Caption(), QString("已取消加密"));
        // The drop is for the next command.
        QCOMPARE(window->LabeledEdit2->text(), workspace.Path("other/next.dat"));
        QCOMPARE(QDir::currentPath(), workspace.Path("other"));
    }

    // When the earlier output cannot be put back, the cancel is a failure and says so.
    void escWithTheBackupGoneShowsTheFailure() {
        Workspace workspace;
        const CipherFiles files = MakeCipherFiles(workspace, 300000);
        const QString output = workspace.Path("out.txt");
        WriteBytes(output, "earlier");
        WindowFixture window;
        QVERIFY(window.ChooseAll(files.key, files.plainPath, output));
        window->LabeledEdit1->setText("321");
        BoxRecorder boxes;
        QString statusWithTheBox;
        boxes.whileShown = [&](const MessageBoxRequest&) {
            statusWithTheBox = window->Panel1->Caption();
        };
        bool movedAway = false;
        RunWithInFirstPump(window, true, [&] {
            movedAway = QFile::rename(workspace.Path("out.BAK"), workspace.Path("moved.BAK"));
            window.PressKey(&*window, Qt::Key_Escape);
        });
        QVERIFY(movedAway);
        QCOMPARE(boxes.Texts(), QStringList{"加密异常！"});
        QVERIFY(!QFile::exists(output)); // no partial cipher text stays behind
        QCOMPARE(ReadBytes(workspace.Path("moved.BAK")), QByteArray("earlier"));
        // Neither while the box is up nor afterwards does the line say it runs or was
        // cancelled: it says what failed.
        const QString failed = QStringLiteral("加密失败：无法恢复原来的输出文件和备份文件");
        QCOMPARE(statusWithTheBox, failed);
        QCOMPARE(window->Panel1->Caption(), failed);
        QVERIFY(window->Button2->isEnabled());
    }

    // A close asked for during the operation still waits for it; Esc ends it sooner.
    void closeRequestWaitsForTheCancelledOperation() {
        Workspace workspace;
        const CipherFiles files = MakeCipherFiles(workspace, 300000);
        WriteBytes(workspace.Path("out.txt"), "earlier");
        WriteBytes(workspace.Path("out.BAK"), "older");
        WindowFixture window;
        QVERIFY(window.ChooseAll(files.key, files.plainPath, workspace.Path("out.txt")));
        window->LabeledEdit1->setText("321");
        const QMap<QString, QByteArray> before = Snapshot(workspace.Root());
        BoxRecorder boxes;
        bool closed = true;
        RunWithInFirstPump(window, true, [&] {
            closed = window->close();
            window.PressKey(&*window, Qt::Key_Escape);
        });
        QVERIFY(!closed);
        QCOMPARE(Snapshot(workspace.Root()), before);
        QVERIFY(window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);
    }
};

ZANDREL_TEST_MAIN(CancelTest)
#include "CancelTest.moc"
