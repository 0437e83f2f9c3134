// An existing output file is moved to its backup name in the current directory before
// the command writes; when it cannot be moved, nothing is written at all.
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include "platform/FileUtils.h"

#include <QDir>
#include <QScopeGuard>
#include <QtTest>

// Runs the encrypt and decrypt commands on real files, with the output in "out" and the current
// directory at "cwd", so a backup placed beside the output would be noticed. Each test builds its
// files with Prepare, fills the window's fields, enters "cwd" last and then runs one command under
// a BoxRecorder. Successful runs are judged by the bytes of the backup and the new output, refused
// ones by equal snapshots of the whole workspace before and after.
class BackupTest : public CommandTest {
    Q_OBJECT
private slots:
    void outputIsMovedToItsBackupName_data() {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<QString>("outputName");  // in the folder "out"
        QTest::addColumn<QString>("olderBackup"); // "", or what the backup name holds already
        QTest::addColumn<QString>("backupName");  // in the current directory "cwd"

        // With its extension the name has 254 characters, just under the 255 bytes that common
        // Linux file systems allow. The pattern of the parked name would make 270 of it: a dot,
        // the 254 and the 15 of ".zandrel-parked".
        const QString longBase(250, QLatin1Char('x'));
        QTest::newRow("data.txt, older backup deleted first") << true << "data.txt"
                                                              << "older"
                                                              << "data.BAK";
        QTest::newRow("decrypt, older backup deleted first") << false << "data.txt"
                                                             << "older"
                                                             << "data.BAK";
        // Cutting at the first dot would give "a.BAK"; only ".key" may be replaced.
        QTest::newRow("only the last extension") << true << "a.b.key"
                                                 << ""
                                                 << "a.b.BAK";
        QTest::newRow("no extension") << true << "key"
                                      << ""
                                      << "key.BAK";
        // The leading dot counts as the start of an extension, so the base is empty and the backup
        // is itself a hidden file.
        QTest::newRow("only an extension") << true << ".key"
                                           << ""
                                           << ".BAK";
        QTest::newRow("long name") << true << longBase + ".txt"
                                   << "" << longBase + ".BAK";
        // The older backup waits under a hidden name that must fit as well.
        QTest::newRow("long name, older backup deleted") << true << longBase + ".txt"
                                                         << "older" << longBase + ".BAK";
        // On Linux this is one file in "out" whose name contains a backslash. The backup name
        // still takes just the part after it.
        QTest::newRow("backslash ends a component") << true << "old\\data.txt"
                                                    << ""
                                                    << "data.BAK";
        QTest::newRow("Chinese name") << true << "密文.txt"
                                      << ""
                                      << "密文.BAK";
    }

    void outputIsMovedToItsBackupName() {
        QFETCH(bool, encrypt);
        QFETCH(QString, outputName);
        QFETCH(QString, olderBackup);
        QFETCH(QString, backupName);

        Workspace workspace;
        Prepare(workspace);
        const QString output = workspace.Path("out/" + outputName);
        WriteBytes(output, "previous output");
        // An empty column means that the backup name is free, so no file is made for it.
        if (!olderBackup.isEmpty())
            WriteBytes(workspace.Path("cwd/" + backupName), olderBackup.toUtf8());

        WindowFixture window;
        QVERIFY(window.ChooseAll(workspace.Path("k.key"),
                                 workspace.Path(encrypt ? "in.bin" : "in.txt"),
                                 workspace.Path("out/chosen.txt")));
        // The output was chosen as chosen.txt because a field that was never chosen is refused;
        // the command then works with the path typed here.
        window->LabeledEdit4->setText(output);
        // Prepare encrypts in.txt with 7 and the expected cipher text below uses 7 too, so the
        // three must change together.
        window->LabeledEdit1->setText("7");
        BoxRecorder boxes;
        QDir::setCurrent(workspace.Path("cwd"));
        encrypt ? window.Encrypt() : window.Decrypt();

        QCOMPARE(boxes.Texts(), QStringList{});
        QCOMPARE(ReadBytes(workspace.Path("cwd/" + backupName)), QByteArray("previous output"));
        // The new output stands at the old path in full, so the earlier file was moved away and
        // not overwritten in place.
        QCOMPARE(ReadBytes(output),
                 encrypt ? CipherTextOf(workspace.Path("k.key"), Plain(), 7) : Plain());
        // Hidden entries are listed so that a parked older backup left behind fails the test, and
        // so that the ".BAK" row finds its file at all.
        QCOMPARE(QDir(workspace.Path("cwd"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{backupName});
    }

    void outputThatCannotBeMovedIsLeftAlone_data() {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<QString>("outputName");
        QTest::addColumn<QString>("setup");

        QTest::newRow("backup name is a folder") << true << "data.txt"
                                                 << "folder data.BAK";
        QTest::newRow("decrypt, backup name is a folder") << false << "data.txt"
                                                          << "folder data.BAK";
        // The output's own name just fits with 255 characters, but without an extension ".BAK" is
        // appended, which makes 259.
        QTest::newRow("backup name too long") << true << QString(255, QLatin1Char('y')) << "";
        QTest::newRow("current directory removed") << true << "data.txt"
                                                   << "remove cwd";
        // The output in.txt backs up to in.BAK, which is the path the setup gives to the input.
        QTest::newRow("backup name is the input") << true << "in.txt"
                                                  << "input in cwd";
        // An output same.BAK in the current directory has itself as its backup name, so deleting
        // an older backup would delete the output.
        QTest::newRow("backup name is the output") << true << "same.BAK"
                                                   << "output in cwd";
        QTest::newRow("older backup read-only") << true << "data.txt"
                                                << "read-only data.BAK";
        // Another window's run keeps its older backup there until its outcome is known.
        QTest::newRow("decrypt, parked name held by a running command") << false << "data.txt"
                                                                        << "held parked data.BAK";
    }

    void outputThatCannotBeMovedIsLeftAlone() {
        QFETCH(bool, encrypt);
        QFETCH(QString, outputName);
        QFETCH(QString, setup);

        Workspace workspace;
        Prepare(workspace);
        QString input = workspace.Path(encrypt ? "in.bin" : "in.txt");
        QString output = workspace.Path("out/" + outputName);
        // The inner folder keeps data.BAK from being empty, so a plain removal of the directory
        // cannot clear the name either.
        if (setup == "folder data.BAK")
            QDir(workspace.Path("cwd")).mkpath("data.BAK/inside");
        if (setup == "input in cwd") {
            // The older backup to delete would be the very file to encrypt.
            input = workspace.Path("cwd/in.BAK");
            WriteBytes(input, Plain());
        }
        if (setup == "output in cwd")
            output = workspace.Path("cwd/" + outputName);
        WriteBytes(output, "previous output");
        if (setup == "read-only data.BAK") {
            WriteBytes(workspace.Path("cwd/data.BAK"), "older");
            // The file stays readable for Snapshot. On POSIX systems the folder's permissions
            // decide whether a file can be deleted, so the file's own mode does not make the
            // deletion fail by itself.
            QVERIFY(QFile::setPermissions(workspace.Path("cwd/data.BAK"), QFile::ReadOwner));
        }
        int held = INVALID_FILE_HANDLE;
        if (setup == "held parked data.BAK") {
            WriteBytes(workspace.Path("cwd/data.BAK"), "older");
            const QString parked = workspace.Path("cwd/.data.BAK.zandrel-parked");
            WriteBytes(parked, "parked by the other run");
            // The open exclusive handle is what marks the parked file as in use. The same file
            // without a holder is deleted in leftoverOfAKilledRunIsDeleted.
            held = FileOpen(parked, fmOpenRead | fmShareExclusive);
            QVERIFY(held != INVALID_FILE_HANDLE);
        }
        // Closes the handle on every way out, including a failed check that returns early. It is
        // declared after the workspace and so runs before the workspace is destroyed.
        const auto release = qScopeGuard([held] {
            if (held != INVALID_FILE_HANDLE)
                FileClose(held);
        });

        WindowFixture window;
        QVERIFY(window.ChooseAll(workspace.Path("k.key"), input, workspace.Path("out/chosen.txt")));
        window->LabeledEdit4->setText(output);
        QDir::setCurrent(workspace.Path("cwd"));
        // The directory has to be entered first and removed afterwards: the process then stands in
        // a folder that no longer exists, where a relative backup name cannot be created.
        if (setup == "remove cwd")
            QVERIFY(QDir(workspace.Path("cwd")).removeRecursively());
        // Taken after the whole setup, so that any difference later comes from the command.
        const auto before = Snapshot(workspace.Root());
        BoxRecorder boxes;
        encrypt ? window.Encrypt() : window.Decrypt();

        QCOMPARE(boxes.Texts(), QStringList{encrypt ? "加密异常！" : "解密异常！"});
        // The two commands report the same failure through different kinds of box, so the kind is
        // checked as well as the text.
        QCOMPARE(boxes.list.first().kind, encrypt
                                              ? MessageBoxRequest::Kind::OwnedByApplicationWindow
                                              : MessageBoxRequest::Kind::ApplicationBox);
        // Covers names and contents in the whole workspace: the earlier output, the older backup,
        // the input and a parked file must all be as they were.
        QCOMPARE(Snapshot(workspace.Root()), before);
        QCOMPARE(CursorOf(&*window), crDefault);
    }

    // A run that was killed leaves its older backup parked and unlocked; the next run
    // that backs up to the same name deletes it, as the killed run would have.
    void leftoverOfAKilledRunIsDeleted() {
        Workspace workspace;
        Prepare(workspace);
        WriteBytes(workspace.Path("out/data.txt"), "previous output");
        WriteBytes(workspace.Path("cwd/data.BAK"), "older");
        WriteBytes(workspace.Path("cwd/.data.BAK.zandrel-parked"), "left by a killed run");

        WindowFixture window;
        QVERIFY(window.ChooseAll(workspace.Path("k.key"), workspace.Path("in.bin"),
                                 workspace.Path("out/data.txt")));
        // Set after the files are chosen, so that nothing done while filling the fields can
        // replace it.
        QDir::setCurrent(workspace.Path("cwd"));
        BoxRecorder boxes;
        window.Encrypt();

        QCOMPARE(boxes.Texts(), QStringList{});
        // One entry with the previous output proves both deletions: "older" no longer holds the
        // backup name, and the parked file is gone.
        QCOMPARE(Snapshot(workspace.Path("cwd")),
                 (QMap<QString, QByteArray>{{"data.BAK", "previous output"}}));
    }

private:
    // Built anew at each call, so the tests rely on SampleBytes giving equal bytes for equal
    // sizes.
    static QByteArray Plain() { return SampleBytes(600); }

    // k.key, in.bin (plain), in.txt (its cipher text), and the folders out and cwd.
    void Prepare(const Workspace& workspace) {
        // The key comes first because CipherTextOf reads it below to make in.txt.
        WriteFullKeyFile(workspace.Path("k.key"));
        WriteBytes(workspace.Path("in.bin"), Plain());
        WriteBytes(workspace.Path("in.txt"), CipherTextOf(workspace.Path("k.key"), Plain(), 7));
        QDir(workspace.Root()).mkdir("out");
        QDir(workspace.Root()).mkdir("cwd");
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// not in a header.
ZANDREL_TEST_MAIN(BackupTest)
#include "BackupTest.moc"
