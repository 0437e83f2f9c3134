// The help menu's commands and the bar's action items: the companion program, the
// introduction, the readme and exit.
#include "platform/Shell.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <optional>

namespace {

const QString IntroductionText =
    QStringLiteral("《Zandrel》是一个系列，支持对Windows系统所有文件的加密/解密！") + QChar('\r') +
    QStringLiteral(" （如：*.AVI;*.DAT;*.MP3;*.HTM;*.TXT;*.EXE;*.COM;*.BMP;*.JPG;*.GIF...）");

// A stand-in companion: each start leaves a file with its arguments, one a line.
void PlaceCompanion(const QString& directory) {
    QFile script(QDir(directory).filePath(QStringLiteral("Pellivox.exe")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "out=\"$(dirname \"$0\")/call-$$\"\n"
                 "printf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner));
}

// The argument lists of the companion's starts so far.
QList<QStringList> CompanionCalls(const QString& directory) {
    QList<QStringList> calls;
    const QDir dir(directory);
    for (const QString& name : dir.entryList({QStringLiteral("call-*")}, QDir::Files)) {
        if (name.endsWith(QLatin1String(".part")))
            continue;
        QFile record(dir.filePath(name));
        if (record.open(QIODevice::ReadOnly))
            calls.append(QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts));
    }
    return calls;
}

} // namespace

class HelpMenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir emptyDirectory_;           // the program directory unless a test sets another
    std::unique_ptr<WindowFixture> fixture_; // the program's main form, as it is created
    TVuvirOvuzM* window_ = nullptr;
    std::optional<BoxRecorder> recorder_;
    QStringList openedDocuments_;

    void RecordBoxes() { recorder_.emplace(); }
    const QList<MessageBoxRequest>& Boxes() const { return recorder_->list; }

    // True when a key typed into the main window reaches its key field, as it
    // does unless a modal window blocks the main window.
    bool MainWindowTakesTyping() {
        TLabeledEdit* field = window_->LabeledEdit3;
        const QString before = field->text();
        QTest::keyClick(window_->windowHandle(), Qt::Key_Z);
        const bool typed = field->text() != before;
        field->setText(before);
        return typed;
    }

private slots:
    void initTestCase() {
        QVERIFY(emptyDirectory_.isValid());
        SetProgramDirectoryOverride(emptyDirectory_.path());
        // No test may open a real viewer.
        SetDocumentOpener([this](const QString& path) { openedDocuments_.append(path); });
        fixture_ = std::make_unique<WindowFixture>(WindowFixture::Creation::AsMainForm);
        window_ = fixture_->get();
        QVERIFY(fixture_->Exposed());
        window_->LabeledEdit3->setFocus();
    }

    void init() {
        openedDocuments_.clear();
        SetProgramDirectoryOverride(emptyDirectory_.path());
        if (!window_->isVisible())
            window_->show();
    }

    void cleanup() { recorder_.reset(); }

    void companionItems_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("查看其它软件") << "查看其它软件..." << QStringList{"2", "4"};
        QTest::newRow("荣誉榜") << "荣誉榜..." << QStringList{"2", "2"};
        QTest::newRow("联系我") << "联系我..." << QStringList{"2", "1"};
        QTest::newRow("战略合作") << "战略合作..." << QStringList{"2", "6"};
        QTest::newRow("公益广告") << "公益广告..." << QStringList{"2", "5"};
        QTest::newRow("Korvane软件 on the bar") << "&S.Korvane软件" << QStringList{"2", "3"};
    }

    void companionItems() {
        QFETCH(QString, caption);
        QFETCH(QStringList, arguments);
        QAction* item = fixture_->MenuItem(caption);
        QVERIFY(item);
        RecordBoxes();

        // Missing, or a directory of that name: nothing starts, nothing is shown.
        item->trigger();
        QTemporaryDir withDirectory;
        QVERIFY(QDir(withDirectory.path()).mkdir(QStringLiteral("Pellivox.exe")));
        SetProgramDirectoryOverride(withDirectory.path());
        item->trigger();
        QVERIFY(Boxes().isEmpty());
        QVERIFY(openedDocuments_.isEmpty());

        QTemporaryDir withCompanion;
        PlaceCompanion(withCompanion.path());
        SetProgramDirectoryOverride(withCompanion.path());
        item->trigger();
        const QList<QStringList> expected{arguments};
        QTRY_COMPARE_WITH_TIMEOUT(CompanionCalls(withCompanion.path()), expected, 30000);
        QVERIFY(Boxes().isEmpty());
    }

    void companionIsLookedUpAnewEachTime() {
        QAction* item = fixture_->MenuItem(QStringLiteral("联系我..."));
        QVERIFY(item);
        QTemporaryDir first, second;
        PlaceCompanion(first.path());
        PlaceCompanion(second.path());
        SetProgramDirectoryOverride(first.path());
        item->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(CompanionCalls(first.path()).size(), 1, 30000);
        SetProgramDirectoryOverride(second.path());
        item->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(CompanionCalls(second.path()).size(), 1, 30000);
        QCOMPARE(CompanionCalls(first.path()).size(), 1);
        // And once it is gone, choosing the item again starts nothing.
        QVERIFY(QFile::remove(QDir(second.path()).filePath(QStringLiteral("Pellivox.exe"))));
        PlaceCompanion(first.path());
        SetProgramDirectoryOverride(second.path());
        item->trigger();
        SetProgramDirectoryOverride(first.path());
        item->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(CompanionCalls(first.path()).size(), 2, 30000);
        QCOMPARE(CompanionCalls(second.path()).size(), 1);
    }

    void introductionBox() {
        RecordBoxes();
        QAction* item = fixture_->MenuItem(QStringLiteral("简介..."));
        QVERIFY(item);
        item->trigger();
        QCOMPARE(Boxes().size(), 1);
        const MessageBoxRequest& box = Boxes().front();
        QCOMPARE(box.text, IntroductionText);
        QCOMPARE(box.text.count(QChar('\r')), 1);
        QVERIFY(!box.text.contains(QChar('\n')));
        QCOMPARE(box.caption, QStringLiteral("Zandrelv1.2"));
        QCOMPARE(box.flags, 0x40u);
        QCOMPARE(box.kind, MessageBoxRequest::Kind::OwnedByForm);
        QCOMPARE(box.owner, static_cast<QWidget*>(window_));
    }

    void readmeMissing_data() {
        QTest::addColumn<bool>("asDirectory");
        QTest::newRow("no such file") << false;
        QTest::newRow("a directory of that name") << true;
    }

    void readmeMissing() {
        QFETCH(bool, asDirectory);
        QTemporaryDir program;
        if (asDirectory)
            QVERIFY(QDir(program.path()).mkdir(QStringLiteral("读我.txt")));
        SetProgramDirectoryOverride(program.path());
        RecordBoxes();
        fixture_->MenuItem(QStringLiteral("操作指南..."))->trigger();
        QCOMPARE(Boxes().size(), 1);
        const MessageBoxRequest& box = Boxes().front();
        QCOMPARE(box.text, QStringLiteral("文件 \"") + program.path() +
                               QStringLiteral("/读我.txt\" 不存在！"));
        QCOMPARE(box.caption, QStringLiteral("Zandrelv1.2 文件监督：帮助失败！"));
        QCOMPARE(box.flags, 0x10u);
        QCOMPARE(box.kind, MessageBoxRequest::Kind::OwnedByApplicationWindow);
        QVERIFY(openedDocuments_.isEmpty());
    }

    void readmePresentOpensInTheViewer() {
        QTemporaryDir program;
        QFile readme(QDir(program.path()).filePath(QStringLiteral("读我.txt")));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.close();
        SetProgramDirectoryOverride(program.path());
        RecordBoxes();
        fixture_->MenuItem(QStringLiteral("操作指南..."))->trigger();
        QTRY_COMPARE(openedDocuments_, QStringList{readme.fileName()});
        QVERIFY(Boxes().isEmpty());
    }

    // With real boxes: the introduction blocks the main window, the readme's error
    // box leaves it usable.
    void realBoxes_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("blocksMainWindow");
        QTest::newRow("introduction") << "简介..." << true;
        QTest::newRow("readme missing") << "操作指南..." << false;
    }

    void realBoxes() {
        QFETCH(QString, caption);
        QFETCH(bool, blocksMainWindow);
        QVERIFY2(MainWindowTakesTyping(), "the probe works while no box is open");
        QAction* item = fixture_->MenuItem(caption);
        QVERIFY(item);
        QVERIFY2(
            fixture_->WhileCommandRuns(item,
                                       [&] {
                                           QMessageBox* box = nullptr;
                                           for (QWidget* top : QApplication::topLevelWidgets()) {
                                               if (auto* found = qobject_cast<QMessageBox*>(top);
                                                   found && found->isVisible())
                                                   box = found;
                                           }
                                           QVERIFY(box);
                                           const bool typed = MainWindowTakesTyping();
                                           box->button(QMessageBox::Ok)->click();
                                           QCOMPARE(typed, !blocksMainWindow);
                                       }),
            "the command returned before showing anything");
        QVERIFY(MainWindowTakesTyping());
    }

    void exitItems_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("退出 in the drop-down") << "退出";
        QTest::newRow("&E.退出 on the bar") << "&E.退出";
    }

    void exitItems() {
        QFETCH(QString, caption);
        RecordBoxes();
        QAction* item = fixture_->MenuItem(caption);
        QVERIFY(item);
        item->trigger();
        QVERIFY2(!window_->isVisible(), "the main window closes");
        QVERIFY2(Boxes().isEmpty(), "without a question");
    }
};

ZANDREL_TEST_MAIN(HelpMenuTest)
#include "HelpMenuTest.moc"
