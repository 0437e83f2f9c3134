// The checks before an encryption or a decryption: each failing one shows its own box
// and the command stops with nothing on disk touched.
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include "platform/Controls.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <unistd.h>

// Drives both commands into one failing check per row and expects the same single error box from
// each. A row names three paths and how many fields are filled through their dialogs; the test
// chooses that many, types over the paths that differ and then runs the command. Snapshots of the
// workspace, the start number, the progress bar, the cursor and the buttons show that the command
// stopped before doing any work.
class ChecksTest : public CommandTest {
    Q_OBJECT
private slots:
    void failedCheckShowsOneBoxAndTouchesNothing_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("chosen"); // how many fields, in the order key, input, output
        QTest::addColumn<QString>("text");

        // Paths are relative to the workspace. A field that is chosen gets k.key, in.bin
        // or out.txt through its dialog; a different path of the row is then typed into
        // it by hand, which the commands take as it stands ("" clears the field).
        QTest::newRow("nothing chosen") << "k.key"
                                        << "in.bin"
                                        << "out.txt" << 0 << "密匙文件错误！";
        // The typed path names a key that exists, so the refusal comes from the field never having
        // been chosen. The value -1 chooses nothing and has the key typed instead.
        QTest::newRow("key typed, never chosen") << "k.key"
                                                 << "in.bin"
                                                 << "out.txt" << -1 << "密匙文件错误！";
        QTest::newRow("input not chosen") << "k.key"
                                          << "in.bin"
                                          << "out.txt" << 1 << "输入文件错误！";
        QTest::newRow("output not chosen") << "k.key"
                                           << "in.bin"
                                           << "out.txt" << 2 << "输出文件错误！";
        QTest::newRow("key missing") << "gone.key"
                                     << "in.bin"
                                     << "out.txt" << 3 << "没有找到密匙文件！";
        // Something exists at that path, but a folder does not count as a key file.
        QTest::newRow("key is a folder") << "folder.key"
                                         << "in.bin"
                                         << "out.txt" << 3 << "没有找到密匙文件！";
        QTest::newRow("input missing") << "k.key"
                                       << "gone.bin"
                                       << "out.txt" << 3 << "没有找到要加密的文件！";
        // The field was chosen before it was cleared, so the box is the one for a file that is not
        // found, not the one for an input never chosen.
        QTest::newRow("input field cleared by hand") << "k.key"
                                                     << ""
                                                     << "out.txt" << 3 << "没有找到要加密的文件！";
        QTest::newRow("output is the input") << "k.key"
                                             << "in.bin"
                                             << "in.bin" << 3 << "输出文件不能与输入文件相同！";
        // The paths differ as text, so comparing the strings would miss this. The folder "sub" is
        // created in the test so that the path really leads to in.bin.
        QTest::newRow("output is the input, spelt differently")
            << "k.key"
            << "in.bin"
            << "sub/../in.bin" << 3 << "输出文件不能与输入文件相同！";
        QTest::newRow("output is a link to the input")
            << "k.key"
            << "in.bin"
            << "link.bin" << 3 << "输出文件不能与输入文件相同！";
        // A hard link has no target to follow, so resolving paths cannot reveal that both names
        // are one file. The key gets the same box text as the input.
        QTest::newRow("output is a hard link of the key")
            << "k.key"
            << "in.bin"
            << "hard.key" << 3 << "输出文件不能与输入文件相同！";
    }

    void failedCheckShowsOneBoxAndTouchesNothing() {
        QFETCH(QString, key);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, chosen);
        QFETCH(QString, text);

        Workspace workspace;
        WriteFullKeyFile(workspace.Path("k.key"));
        WriteBytes(workspace.Path("in.bin"), "plain text");
        QDir(workspace.Root()).mkdir("sub");
        QDir(workspace.Root()).mkdir("folder.key");
        QFile::link(workspace.Path("in.bin"), workspace.Path("link.bin"));
        // QFile::link makes a symbolic link on Unix, so the hard link needs the POSIX call.
        QVERIFY(::link(QFile::encodeName(workspace.Path("k.key")).constData(),
                       QFile::encodeName(workspace.Path("hard.key")).constData()) == 0);

        // Both commands share the row's files, though in.bin is no cipher text: the checks must
        // stop a decryption before its content matters. Each turn gets a new window, so no choice
        // carries over from the first.
        for (const bool encrypt : {true, false}) {
            WindowFixture window;
            // In the order key, input, output, which the two path arrays below and the count in
            // "chosen" follow.
            TLabeledEdit* fields[] = {window->LabeledEdit3, window->LabeledEdit2,
                                      window->LabeledEdit4};
            const QString chosenPaths[] = {"k.key", "in.bin", "out.txt"};
            const QString rowPaths[] = {key, input, output};
            // Runs no turn for 0 or -1; for 2 it chooses the key and the input and leaves the
            // output alone.
            for (int i = 0; i < chosen; ++i)
                QVERIFY(window.Choose(fields[i], workspace.Path(chosenPaths[i])));
            if (QTest::currentTestFailed())
                return;
            // Types only where the row departs from the chosen path. For "output is the input" the
            // third field is chosen as out.txt and then set to in.bin.
            for (int i = 0; i < 3; ++i) {
                if (rowPaths[i] != chosenPaths[i])
                    fields[i]->setText(rowPaths[i].isEmpty() ? "" : workspace.Path(rowPaths[i]));
            }
            // The loop above skips this key because it equals the default k.key, so it is typed
            // here.
            if (chosen == -1)
                window->LabeledEdit3->setText(workspace.Path(key));

            const QString startNumber = window->LabeledEdit1->text();
            const auto before = Snapshot(workspace.Root());
            BoxRecorder boxes;
            // A backup would go into the current directory, so that is placed where the snapshot
            // would show it.
            QDir::setCurrent(workspace.Root());
            encrypt ? window.Encrypt() : window.Decrypt();

            // Exactly one text: the first failing check ends the command, and later ones add no
            // box. It also makes first() below valid.
            QCOMPARE(boxes.Texts(), QStringList{text});
            const MessageBoxRequest& box = boxes.list.first();
            QCOMPARE(box.kind, MessageBoxRequest::Kind::OwnedByApplicationWindow);
            QCOMPARE(box.caption, QStringLiteral("出错："));
            QCOMPARE(box.flags, MB_ICONERROR);
            QCOMPARE(Snapshot(workspace.Root()), before);
            QCOMPARE(window->LabeledEdit1->text(), startNumber);
            QCOMPARE(window->ProgressBar1->value(), 0);
            QCOMPARE(CursorOf(&*window), crDefault);
            QVERIFY(window->Button2->isEnabled() && window->Button3->isEnabled());
        }
    }
};

ZANDREL_TEST_MAIN(ChecksTest)
#include "ChecksTest.moc"
