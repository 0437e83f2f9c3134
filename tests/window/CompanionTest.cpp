// The companion program beside the tool: started once with "1" while the main
// window is put together, before it is shown; nothing at all when it is absent.
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include "platform/Shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A stand-in that appends one line per start: the argument count, then each
// argument in brackets.
constexpr char StandIn[] = "#!/bin/sh\n"
                           "line=\"$#\"\n"
                           "for a in \"$@\"; do line=\"$line [$a]\"; done\n"
                           "printf '%s\\n' \"$line\" >> \"$(dirname \"$0\")/calls.log\"\n";

} // namespace

class CompanionTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

    QString Log() const { return dir->filePath(QStringLiteral("calls.log")); }
    QStringList Calls() const {
        QFile file(Log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        SetProgramDirectoryOverride(dir->path() + QLatin1Char('/'));
    }
    void cleanup() {
        SetProgramDirectoryOverride(QString());
        SetDocumentOpener(nullptr);
        dir.reset();
    }

    void startedOnceWithOneBeforeTheWindowShows() {
        QFile program(dir->filePath(QStringLiteral("Pellivox.exe")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(StandIn);
        program.close();
        QVERIFY(program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner));
        BoxRecorder boxes;

        TVuvirOvuzM window(nullptr);
        // The loop runs while we wait, yet nothing shows the window: the start
        // was asked for while the window was being put together.
        QTRY_COMPARE_WITH_TIMEOUT(Calls(), QStringList{QStringLiteral("1 [1]")}, 30000);
        QVERIFY(!window.isVisible());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QCOMPARE(Calls(), QStringList{QStringLiteral("1 [1]")});
        QVERIFY(boxes.list.isEmpty());
    }

    // Missing, a directory, or a file that cannot be run: nothing starts, and the
    // file is never handed to a viewer.
    void silentWhenAbsent_data() {
        QTest::addColumn<QString>("companion");
        QTest::newRow("missing") << "";
        QTest::newRow("a directory of that name") << "directory";
        QTest::newRow("a file without the run bit") << "plain file";
    }
    void silentWhenAbsent() {
        QFETCH(QString, companion);
        const QString path = dir->filePath(QStringLiteral("Pellivox.exe"));
        if (companion == QLatin1String("directory"))
            QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("Pellivox.exe")));
        if (companion == QLatin1String("plain file")) {
            QFile program(path);
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write(StandIn);
            program.close();
            QVERIFY(program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        BoxRecorder boxes;
        QStringList opened;
        SetDocumentOpener([&](const QString& document) { opened.append(document); });
        const QStringList before =
            QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        WindowFixture window;
        QCoreApplication::processEvents();
        QVERIFY(boxes.list.isEmpty());
        QCOMPARE(opened, QStringList());
        QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!window->LabeledEdit1->text().isEmpty());
    }
};

ZANDREL_TEST_MAIN(CompanionTest)
#include "CompanionTest.moc"
