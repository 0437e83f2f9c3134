// `zandrel FILE`: the file named on the command line reaches the window as a drop
// of it onto the input field does; what such a drop refuses changes nothing.
#include "app/WindowCommandLine.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath("files/sub") && QDir(dir_.path()).mkpath("elsewhere"));
        for (const QString name : {"files/明文 1.dat", "files/-x"}) {
            QFile file(dir_.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir::setCurrent(dir_.filePath("elsewhere")));
    }

    // The FILE the parser hands on, options and "--" aside.
    void fileArgument_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("a name") << QStringList{"../files/a.dat"} << QString("../files/a.dat");
        QTest::newRow("a lone dash is a name") << QStringList{"-"} << QString("-");
        QTest::newRow("after --") << QStringList{"--", "-x"} << QString("-x");
        QTest::newRow("-- after --") << QStringList{"--", "--"} << QString("--");
    }
    void fileArgument() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const WindowCommandLine line = ParseWindowCommandLine(arguments);
        QCOMPARE(line.action, WindowCommandLine::Action::Run);
        QCOMPARE(line.file, file);
    }

    // Relative names resolve against the directory the program started in.
    void openNamedFile_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("picked"); // in the fixture; empty: refused
        QTest::newRow("relative, Chinese name with a blank")
            << QString("../files/明文 1.dat") << QString("files/明文 1.dat");
        QTest::newRow("absolute") << dir_.filePath("files/-x") << QString("files/-x");
        QTest::newRow("a folder") << QString("../files/sub") << QString();
        QTest::newRow("no such file") << QString("../files/none.dat") << QString();
        QTest::newRow("empty") << QString("") << QString();
    }
    void openNamedFile() {
        QFETCH(QString, argument);
        QFETCH(QString, picked);
        WindowFixture window;
        window->LabeledEdit2->setText("kept");

        QCOMPARE(OpenNamedFile(*window, argument), !picked.isEmpty());
        if (!picked.isEmpty()) {
            QCOMPARE(window->LabeledEdit2->text(), dir_.filePath(picked));
            QVERIFY(window->IsInputChosen());
            QCOMPARE(QDir::currentPath(), dir_.filePath("files"));
        } else {
            QCOMPARE(window->LabeledEdit2->text(), QString("kept"));
            QVERIFY(!window->IsInputChosen());
            QCOMPARE(QDir::currentPath(), dir_.filePath("elsewhere"));
        }
        QVERIFY(!window->IsKeyChosen() && !window->IsOutputChosen());
        QVERIFY(window->LabeledEdit3->text().isEmpty() && window->LabeledEdit4->text().isEmpty());
    }

    void cleanup() { QDir::setCurrent(QDir::tempPath()); }

private:
    QTemporaryDir dir_;
};

ZANDREL_TEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
