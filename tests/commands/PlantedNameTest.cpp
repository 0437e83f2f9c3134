// The output in a folder that another user can write to, like the system's temporary
// folder: a symbolic link planted at the output's name, before the run or in the
// moment after the earlier output moved to its backup name, is never written
// through. The run fails with its box, says why on the status line, and leaves the
// folder as it found it. And whatever way a run fails, the line says the cause.
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include "app/OutputTransaction.h"
#include "platform/Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtTest>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using User = std::pair<uid_t, gid_t>;

// Another user to plant names as: only root may switch to one.
std::optional<User> OtherUser() {
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return std::nullopt;
    return User{nobody->pw_uid, nobody->pw_gid};
}

const char* const NoOtherUser =
    "no other user to plant the link as (needs root and the user nobody)";

// Plants a link at `at` to `target`, as `user` when one is given (from a child
// process, which does nothing else). True when the link is there.
bool PlantLink(const QString& target, const QString& at, const std::optional<User>& user) {
    const QByteArray to = QFile::encodeName(target);
    const QByteArray name = QFile::encodeName(at);
    if (!user)
        return ::symlink(to.constData(), name.constData()) == 0;
    const pid_t child = ::fork();
    if (child == 0) {
        const bool planted = ::setgid(user->second) == 0 && ::setuid(user->first) == 0 &&
                             ::symlink(to.constData(), name.constData()) == 0;
        ::_exit(planted ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The workspace with a key, an input for each command, the folder "elsewhere" with the
// victim's file, and "shared": anyone may add names there, only their owner may
// remove them (mode 1777).
struct SharedFolder {
    Workspace workspace;
    QString key = workspace.Path("k.key");
    QString plain = workspace.Path("in.bin");
    QString cipher = workspace.Path("in.txt");
    QString victim = workspace.Path("elsewhere/victim.txt");
    QString shared = workspace.Path("shared");
    QString output = workspace.Path("shared/out.txt");
    QString backup = workspace.Path("shared/out.BAK");

    SharedFolder() {
        WriteFullKeyFile(key);
        WriteBytes(plain, SampleBytes(600));
        WriteBytes(cipher, CipherTextOf(key, SampleBytes(600), 7));
        QDir(workspace.Root()).mkpath("elsewhere");
        WriteBytes(victim, "the victim's own file");
        QDir(workspace.Root()).mkpath("shared");
        // Set, not asked of the umask; and the way in open to the other user.
        ::chmod(QFile::encodeName(shared).constData(), 01777);
        ::chmod(QFile::encodeName(workspace.Root()).constData(), 0755);
    }
    bool IsShared() const {
        struct stat status {};
        return ::stat(QFile::encodeName(shared).constData(), &status) == 0 &&
               (status.st_mode & 07777) == 01777;
    }
    // Every name in the shared folder, hidden ones too.
    QStringList Names() const {
        return QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }
};

QString FailureBox(bool encrypt) {
    return encrypt ? QStringLiteral("加密异常！") : QStringLiteral("解密异常！");
}

QString FailedStatus(bool encrypt, const QString& cause) {
    return (encrypt ? QStringLiteral("加密失败：") : QStringLiteral("解密失败：")) + cause;
}

// The key, the input and the output chosen (the output's folder, "shared", is current).
bool ChooseFiles(WindowFixture& window, const SharedFolder& files, bool encrypt) {
    if (!window.ChooseAll(files.key, encrypt ? files.plain : files.cipher, files.output))
        return false;
    window->LabeledEdit1->setText(QStringLiteral("7"));
    return QDir::currentPath() == files.shared;
}

// The hook runs for the run of this test alone.
class BetweenBackupAndCreation {
public:
    explicit BetweenBackupAndCreation(std::function<void()> hook) {
        OutputTransaction::AfterBackupHook() = std::move(hook);
    }
    ~BetweenBackupAndCreation() { OutputTransaction::AfterBackupHook() = nullptr; }
};

} // namespace

class PlantedNameTest : public CommandTest {
    Q_OBJECT
private slots:
    void danglingLinkIsNeverFollowed_data() {
        QTest::addColumn<QString>("command"); // "encrypt", "decrypt" or "create"
        QTest::addColumn<bool>("byOtherUser");
        for (const bool other : {false, true}) {
            const char* by = other ? ", planted by another user" : "";
            QTest::addRow("encrypt%s", by) << "encrypt" << other;
            QTest::addRow("decrypt%s", by) << "decrypt" << other;
            QTest::addRow("create a key%s", by) << "create" << other;
        }
    }

    // `ln -s ../elsewhere/new.txt out.txt`, then a run to out.txt: the file the link
    // names is not made, and the link stays as it was.
    void danglingLinkIsNeverFollowed() {
        QFETCH(QString, command);
        QFETCH(bool, byOtherUser);
        const std::optional<User> user = byOtherUser ? OtherUser() : std::nullopt;
        if (byOtherUser && !user)
            QSKIP(NoOtherUser);
        SharedFolder files;
        QVERIFY(files.IsShared());
        const QString target = files.workspace.Path("elsewhere/new.txt");
        QVERIFY(PlantLink(target, files.output, user));

        WindowFixture window;
        BoxRecorder boxes;
        QMap<QString, QByteArray> before;
        if (command == "create") {
            before = Snapshot(files.workspace.Root());
            QVERIFY(window.CreateKey(files.output));
            QCOMPARE(boxes.Texts(), QStringList{"创建密匙文件失败！"});
        } else {
            const bool encrypt = command == "encrypt";
            QVERIFY(ChooseFiles(window, files, encrypt));
            before = Snapshot(files.workspace.Root());
            encrypt ? window.Encrypt() : window.Decrypt();
            QCOMPARE(boxes.Texts(), QStringList{FailureBox(encrypt)});
            QCOMPARE(window->Panel1->Caption(),
                     FailedStatus(encrypt, QStringLiteral("输出文件名已被占用")));
        }
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo(files.output).isSymLink());
        QCOMPARE(Snapshot(files.workspace.Root()), before);
    }

    // A link to an existing file is that file's name in the user's eyes: it is moved to
    // the backup name itself, and the file it points to is not touched.
    void linkToAFileIsMovedItself() {
        SharedFolder files;
        QVERIFY(PlantLink(files.victim, files.output, std::nullopt));
        WindowFixture window;
        QVERIFY(ChooseFiles(window, files, true));
        BoxRecorder boxes;
        window.Encrypt();

        QCOMPARE(boxes.Texts(), QStringList{});
        QCOMPARE(ReadBytes(files.victim), QByteArray("the victim's own file"));
        QVERIFY(QFileInfo(files.backup).isSymLink());
        QCOMPARE(QFileInfo(files.backup).symLinkTarget(), files.victim);
        QVERIFY(!QFileInfo(files.output).isSymLink());
        QCOMPARE(ReadBytes(files.output), CipherTextOf(files.key, SampleBytes(600), 7));
    }

    void linkPlantedAfterTheBackupIsNeverFollowed_data() {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("olderBackup");
        QTest::addColumn<bool>("byOtherUser");
        QTest::newRow("encrypt") << true << false << false;
        QTest::newRow("decrypt, with an older backup") << false << true << false;
        QTest::newRow("encrypt, with an older backup, planted by another user")
            << true << true << true;
        QTest::newRow("decrypt, planted by another user") << false << false << true;
    }

    // The race an attacker wins with a loop of `ln -s`: the link appears at the output's
    // name right after the earlier output left it for its backup name. The victim's
    // file keeps its bytes, and the folder is as before the run: the earlier output
    // under its name (the link dropped), the older backup under its own.
    void linkPlantedAfterTheBackupIsNeverFollowed() {
        QFETCH(bool, encrypt);
        QFETCH(bool, olderBackup);
        QFETCH(bool, byOtherUser);
        const std::optional<User> user = byOtherUser ? OtherUser() : std::nullopt;
        if (byOtherUser && !user)
            QSKIP(NoOtherUser);
        SharedFolder files;
        QVERIFY(files.IsShared());
        WriteBytes(files.output, "earlier output");
        if (olderBackup)
            WriteBytes(files.backup, "good copy");
        WindowFixture window;
        QVERIFY(ChooseFiles(window, files, encrypt));

        bool planted = false;
        bool earlierAtItsBackup = false;
        BetweenBackupAndCreation hook([&] {
            earlierAtItsBackup = ReadBytes(files.backup) == "earlier output";
            planted = PlantLink(files.victim, files.output, user);
        });
        BoxRecorder boxes;
        encrypt ? window.Encrypt() : window.Decrypt();

        QVERIFY(planted && earlierAtItsBackup);
        QCOMPARE(boxes.Texts(), QStringList{FailureBox(encrypt)});
        QCOMPARE(window->Panel1->Caption(),
                 FailedStatus(encrypt, QStringLiteral("输出文件名已被占用")));
        QCOMPARE(ReadBytes(files.victim), QByteArray("the victim's own file"));
        QVERIFY(!QFileInfo(files.output).isSymLink());
        QCOMPARE(ReadBytes(files.output), QByteArray("earlier output"));
        QStringList names{"out.txt"};
        if (olderBackup) {
            QCOMPARE(ReadBytes(files.backup), QByteArray("good copy"));
            names.prepend("out.BAK");
        }
        QCOMPARE(files.Names(), names);
        QCOMPARE(CursorOf(&*window), crDefault);
        QVERIFY(!window->IsOperationRunning());
    }

    // A file planted at the name is another user's, not ours to empty or remove: it
    // stays, and the earlier output keeps its backup name.
    void filePlantedAfterTheBackupIsLeftAlone() {
        SharedFolder files;
        WriteBytes(files.output, "earlier output");
        WindowFixture window;
        QVERIFY(ChooseFiles(window, files, true));
        BetweenBackupAndCreation hook([&] { WriteBytes(files.output, "planted"); });
        BoxRecorder boxes;
        window.Encrypt();

        QCOMPARE(boxes.Texts(), QStringList{FailureBox(true)});
        QCOMPARE(window->Panel1->Caption(),
                 FailedStatus(true, QStringLiteral("输出文件名已被占用")));
        QCOMPARE(ReadBytes(files.output), QByteArray("planted"));
        QCOMPARE(ReadBytes(files.backup), QByteArray("earlier output"));
    }

    void failureNamesItsCause_data() {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<QString>("fault"); // "key removed" during the run, "not a key", ...
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("headerKept"); // else the folder is as before
        QTest::newRow("encrypt, the key removed") << true << "key removed"
                                                  << "密匙文件不存在" << true;
        QTest::newRow("decrypt, the key removed") << false << "key removed"
                                                  << "密匙文件不存在" << false;
        QTest::newRow("decrypt, not a key file") << false << "not a key"
                                                 << "密匙文件格式错误" << false;
        QTest::newRow("encrypt, no folder for the output") << true << "no output folder"
                                                           << "输出文件夹不存在" << false;
    }

    // The line keeps the cause the way it keeps "已完成加密": until the pointer moves on
    // to another control. A run that wrote its header keeps it, as the output of a
    // failed run keeps what was written; one that wrote nothing leaves the folder as it
    // found it.
    void failureNamesItsCause() {
        QFETCH(bool, encrypt);
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        QFETCH(bool, headerKept);
        SharedFolder files;
        WriteBytes(files.output, "earlier output");
        if (fault == "not a key")
            WriteBytes(files.key, "this is no key file");
        WindowFixture window;
        QVERIFY(ChooseFiles(window, files, encrypt));
        if (fault == "no output folder")
            window->LabeledEdit4->setText(files.workspace.Path("gone/out.txt"));
        const auto before = Snapshot(files.workspace.Root());
        BetweenBackupAndCreation hook([&] {
            if (fault == "key removed")
                QFile::remove(files.key);
        });
        BoxRecorder boxes;
        encrypt ? window.Encrypt() : window.Decrypt();

        QCOMPARE(boxes.Texts(), QStringList{FailureBox(encrypt)});
        QCOMPARE(window->Panel1->Caption(), FailedStatus(encrypt, cause));
        Application->UpdateHintNow();
        QCOMPARE(window->Panel1->Caption(), FailedStatus(encrypt, cause));
        if (headerKept) {
            QCOMPARE(ReadBytes(files.output), QByteArray("7 "));
            QCOMPARE(ReadBytes(files.backup), QByteArray("earlier output"));
        } else {
            auto expected = before;
            if (fault == "key removed")
                expected.remove("k.key");
            QCOMPARE(Snapshot(files.workspace.Root()), expected);
        }
    }
};

ZANDREL_TEST_MAIN(PlantedNameTest)
#include "PlantedNameTest.moc"
