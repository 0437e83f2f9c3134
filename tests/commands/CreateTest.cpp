// The create button: a new key in the file chosen in the save dialog, a file it
// replaces kept under its backup name, and no key written where no backup could be made.
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QtTest>

namespace {
// The key length 231072, lowest byte first, as key files begin. The explicit count of 4 is needed
// because the last byte is zero, and a plain C string would end before it.
const QByteArray KeyFileStart("\xA0\x86\x03\x00", 4);
}

// The tests compare whole folders or file lists where they can, so a stray temporary file or an
// unwanted backup fails them as surely as a wrong key.
class CreateTest : public CommandTest {
    Q_OBJECT
private slots:
    void cancellingWritesNothing() {
        Workspace workspace;
        WindowFixture window;
        BoxRecorder boxes;
        QVERIFY(window.CreateKey(QString()));
        QCOMPARE(boxes.Texts(), QStringList{});
        // The workspace began empty and must still be empty: cancelling leaves neither a key nor a
        // backup.
        QCOMPARE(Snapshot(workspace.Root()), (QMap<QString, QByteArray>{}));
        QCOMPARE(window->LabeledEdit3->text(), QString());
        QVERIFY(!window->IsKeyChosen());
    }

    void savedKeysAreFullAndDistinct() {
        Workspace workspace;
        WindowFixture window;
        // Set directly, not through the field's dialog, so the window holds a text but no chosen
        // key. Both facts are checked again at the end.
        window->LabeledEdit3->setText("typed.key");
        BoxRecorder boxes;
        QVERIFY(window.CreateKey(workspace.Path("a.key")));
        QVERIFY(window.CreateKey(workspace.Path("b.key")));

        QCOMPARE(boxes.Texts(), QStringList{});
        const QByteArray a = ReadBytes(workspace.Path("a.key"));
        const QByteArray b = ReadBytes(workspace.Path("b.key"));
        // Four bytes of length and 231072 bytes of key make 231076.
        QCOMPARE(a.size(), 231076);
        QCOMPARE(b.size(), 231076);
        QVERIFY(a.startsWith(KeyFileStart) && b.startsWith(KeyFileStart));
        // Two keys made one after the other by the same window must differ; equal files would mean
        // that the second click reused the first key.
        QVERIFY(a != b);
        // The names come sorted, and nothing but the two keys may be there: a target that did not
        // exist gives no backup.
        QCOMPARE(QDir(workspace.Root()).entryList(QDir::Files), (QStringList{"a.key", "b.key"}));
        // The new key is not chosen for encryption.
        QCOMPARE(window->LabeledEdit3->text(), QStringLiteral("typed.key"));
        QVERIFY(!window->IsKeyChosen());
    }

    void replacedKeyIsKeptAsBackup() {
        Workspace workspace;
        WriteBytes(workspace.Path("k.key"), "old key");
        WindowFixture window;
        BoxRecorder boxes;
        QVERIFY(window.CreateKey(workspace.Path("k.key")));

        QCOMPARE(boxes.Texts(), QStringList{});
        // The backup name replaces the extension, k.key to k.BAK, and the old content must arrive
        // there unchanged.
        QCOMPARE(ReadBytes(QDir::current().filePath("k.BAK")), QByteArray("old key"));
        QCOMPARE(ReadBytes(workspace.Path("k.key")).size(), 231076);
    }

    // A taken backup name is named on a second line, as the file in the way; other
    // failures have nothing to name.
    void failureWritesNoKey_data() {
        // The target is relative to the workspace and may contain a folder. The setup word selects
        // the fixtures, and an empty second line means that the box has one line only.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("secondLine");
        QTest::newRow("backup name taken") << "k.key"
                                           << "taken"
                                           << "k.BAK";
        // The missing folder is not created for the user; the snapshot comparison would show it.
        QTest::newRow("folder does not exist") << "missing/k.key"
                                               << ""
                                               << "";
        QTest::newRow("folder is a file") << "file/k.key"
                                          << "file"
                                          << "";
    }

    // The box names the backup in one line, whatever the key's name holds.
    void aBackupNameWithALineBreakIsQuotedInTheBox() {
        Workspace workspace;
        WriteBytes(workspace.Path("k\n.key"), "old key");
        // The backup name must already be taken, since only that failure puts a file name into the
        // box.
        WriteBytes(workspace.Path("k\n.BAK"), "older key");
        WindowFixture window;
        BoxRecorder boxes;
        QVERIFY(window.CreateKey(workspace.Path("k\n.key")));
        // The name is quoted as a shell would write it, with the line break as the two characters
        // \n inside $'...'. The only real line break in the text is the one between the two
        // sentences.
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("创建密匙文件失败！\n备份文件 \"'%1/k'$'\\n''.BAK'\" "
                                            "已经存在，不能再备份密匙文件。")
                                 .arg(workspace.Root())});
    }

    void failureWritesNoKey() {
        QFETCH(QString, target);
        QFETCH(QString, setup);
        QFETCH(QString, secondLine);
        Workspace workspace;
        if (setup == "taken") {
            WriteBytes(workspace.Path("k.key"), "old key");
            WriteBytes(workspace.Path("k.BAK"), "older key");
        }
        // A plain file stands where the target "file/k.key" needs a folder, so the key cannot be
        // created below it.
        if (setup == "file")
            WriteBytes(workspace.Path("file"), "a file");
        // Taken once the fixtures are in place, so the comparison at the end covers the old key
        // and the older backup as well as new files.
        const auto before = Snapshot(workspace.Root());

        WindowFixture window;
        BoxRecorder boxes;
        QVERIFY(window.CreateKey(workspace.Path(target)));

        // The backup is named by its full path, here the workspace folder followed by k.BAK.
        const QString expected =
            secondLine.isEmpty()
                ? QStringLiteral("创建密匙文件失败！")
                : QStringLiteral(
                      "创建密匙文件失败！\n备份文件 \"%1\" 已经存在，不能再备份密匙文件。")
                      .arg(workspace.Path(secondLine));
        QCOMPARE(boxes.Texts(), QStringList{expected});
        const MessageBoxRequest& box = boxes.list.first();
        QCOMPARE(box.kind, MessageBoxRequest::Kind::ApplicationBox);
        QCOMPARE(box.caption, QStringLiteral("文件监督："));
        QCOMPARE(box.flags, MB_OKCANCEL);
        // In the "taken" row both files keep their content: the older backup is not overwritten,
        // and the old key is not replaced without one.
        QCOMPARE(Snapshot(workspace.Root()), before);
    }
};

ZANDREL_TEST_MAIN(CreateTest)
#include "CreateTest.moc"
