// Shell launch: the companion program beside the program, documents handed to
// the desktop's viewer, and the program directory.
#include "platform/Shell.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A stand-in companion: appends one line per argument, then "--", to `log`.
void WriteStandIn(const QString& path, const QString& log) {
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                 QFile::encodeName(log) + "'\necho -- >> '" + QFile::encodeName(log) + "'\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
}

QStringList LoggedLines(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class ShellTest : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    QStringList opened;

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        SetDocumentOpener([this](const QString& path) { opened << path; });
    }
    void cleanup() {
        SetProgramDirectoryOverride(QString());
        opened.clear();
    }

    void companionStartedWithItsArgumentsSplitAtBlanks_data() {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("received");
        QTest::newRow("start-up") << "1" << QStringList{"1", "--"};
        QTest::newRow("contact") << "2 1" << QStringList{"2", "1", "--"};
        QTest::newRow("extra blanks") << " 2  3 " << QStringList{"2", "3", "--"};
    }
    void companionStartedWithItsArgumentsSplitAtBlanks() {
        QFETCH(QString, arguments);
        QFETCH(QStringList, received);
        QTemporaryDir program(root.filePath(QStringLiteral("程序 XXXXXX")));
        const QString log = program.filePath(QStringLiteral("args.log"));
        WriteStandIn(program.filePath(QStringLiteral("Pellivox.exe")), log);
        SetProgramDirectoryOverride(program.path()); // no trailing separator given
        LaunchCompanion(arguments);
        // Started detached: the call has returned; the companion writes on its own.
        QTRY_COMPARE_WITH_TIMEOUT(LoggedLines(log).size(), received.size(), 30000);
        QCOMPARE(LoggedLines(log), received);
        QVERIFY(opened.isEmpty());
    }

    // Missing, a directory of that name, or a file that is no program: nothing
    // is started, nothing is opened, nothing is said.
    void companionNotThere_data() {
        QTest::addColumn<int>("what");
        QTest::newRow("missing") << 0;
        QTest::newRow("directory") << 1;
    }
    void companionNotThere() {
        QFETCH(int, what);
        QTemporaryDir program(root.filePath(QStringLiteral("XXXXXX")));
        if (what == 1)
            QVERIFY(QDir(program.path()).mkdir(QStringLiteral("Pellivox.exe")));
        SetProgramDirectoryOverride(program.path() + QLatin1Char('/'));
        LaunchCompanion(QStringLiteral("2 4"));
        QVERIFY(opened.isEmpty());
        QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 what == 1 ? QStringList{"Pellivox.exe"} : QStringList{});
    }

    // A document goes to the viewer; a companion file that is no program is left
    // alone, never opened for viewing.
    void nonProgramsOpenInTheViewer() {
        QTemporaryDir program(root.filePath(QStringLiteral("XXXXXX")));
        const QString readme = program.filePath(QStringLiteral("读我.txt"));
        const QString companion = program.filePath(QStringLiteral("Pellivox.exe"));
        for (const QString& path : {readme, companion}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ShellExecuteA(QStringLiteral("open"), readme, QString(), QString());
        SetProgramDirectoryOverride(program.path());
        LaunchCompanion(QStringLiteral("2 5"));
        QCOMPARE(opened, QStringList({readme}));
    }

    // The directory of the real executable, even when started through a link.
    void programDirectoryOfTheRealExecutable() {
        const QByteArray probe = qgetenv("ZANDREL_PROGRAM_DIRECTORY_PROBE");
        if (!probe.isEmpty()) { // the run started below through the link
            QFile out(QFile::decodeName(probe));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(ProgramDirectory().toUtf8());
            return;
        }
        QTemporaryDir links(root.filePath(QStringLiteral("链接 XXXXXX")));
        const QString link = links.filePath(QStringLiteral("linked"));
        QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), link));
        const QString answer = links.filePath(QStringLiteral("answer"));
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDREL_PROGRAM_DIRECTORY_PROBE"), answer);
        run.setProcessEnvironment(environment);
        run.start(link, {QStringLiteral("programDirectoryOfTheRealExecutable")});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        QFile file(answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString real = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
        QCOMPARE(QString::fromUtf8(file.readAll()), real + QLatin1Char('/'));

        // An override points elsewhere; an empty one restores the real directory.
        SetProgramDirectoryOverride(QStringLiteral("/opt/elsewhere/"));
        QCOMPARE(ProgramDirectory(), QStringLiteral("/opt/elsewhere/"));
        SetProgramDirectoryOverride(QString());
        QCOMPARE(ProgramDirectory(), real + QLatin1Char('/'));
    }

    // Started in its own folder, by any spelling of it, the program moves to the
    // user's Documents; started elsewhere, or with no Documents, it stays.
    void leavesTheProgramDirectoryForDocuments_data() {
        QTest::addColumn<QString>("startIn"); // relative to the home folder
        QTest::addColumn<bool>("documentsExist");
        QTest::addColumn<QString>("endIn");
        QTest::newRow("its own folder") << "程序" << true << "Documents";
        QTest::newRow("its own folder, spelt otherwise") << "程序/../程序/." << true << "Documents";
        QTest::newRow("another folder") << "工作" << true << "工作";
        QTest::newRow("no Documents") << "程序" << false << "程序";
    }
    void leavesTheProgramDirectoryForDocuments() {
        QFETCH(QString, startIn);
        QFETCH(bool, documentsExist);
        QFETCH(QString, endIn);
        QTemporaryDir home(root.filePath(QStringLiteral("家 XXXXXX")));
        const QDir folder(home.path());
        QVERIFY(folder.mkdir(QStringLiteral("程序")) && folder.mkdir(QStringLiteral("工作")));
        if (documentsExist)
            QVERIFY(folder.mkdir(QStringLiteral("Documents")));
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCurrent = QDir::currentPath();
        qputenv("HOME", QFile::encodeName(home.path()));
        // Where user-dirs.dirs would name another Documents.
        const bool configSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        SetProgramDirectoryOverride(folder.filePath(QStringLiteral("程序")));
        QVERIFY(QDir::setCurrent(folder.filePath(startIn)));

        LeaveProgramDirectory();
        const QString current = QDir::currentPath();
        QDir::setCurrent(oldCurrent);
        qputenv("HOME", oldHome);
        if (configSet)
            qputenv("XDG_CONFIG_HOME", oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(QDir(current), QDir(folder.filePath(endIn)));
    }
};

ZANDREL_TEST_MAIN(ShellTest)
#include "ShellTest.moc"
