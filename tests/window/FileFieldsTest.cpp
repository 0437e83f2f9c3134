// The three file fields and the start number field: what their double-clicks do,
// the flags they set, and the state the two file dialogs carry between uses.
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QFileDialog>

#include "engine/RandomSource.h"
#include "platform/Exception.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

struct DialogSeen {
    QString title;
    QString filter;
    QString defaultExt;
    QString suffix;  // the dialog's own default suffix
    QString offered; // what the name box offered on opening
    QString filterShown;
};

DialogSeen Inspect(QFileDialog* dialog, const TFileDialog* object) {
    return {dialog->windowTitle(),
            object->Filter,
            object->DefaultExt,
            dialog->defaultSuffix(),
            dialog->selectedFiles().value(0),
            dialog->selectedNameFilter()};
}

std::int64_t heldClock = 0;

} // namespace

class FileFieldsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<WindowFixture> fixture;
    TVuvirOvuzM* window = nullptr;
    QString startDirectory;

    QString Path(const QString& name) const { return dir->filePath(name); }

    enum class Field { Key, Input, Output };
    TLabeledEdit* Edit(Field field) const {
        switch (field) {
        case Field::Key:
            return window->LabeledEdit3;
        case Field::Input:
            return window->LabeledEdit2;
        case Field::Output:
            return window->LabeledEdit4;
        }
        return nullptr;
    }
    bool Flag(Field field) const {
        switch (field) {
        case Field::Key:
            return window->IsKeyChosen();
        case Field::Input:
            return window->IsInputChosen();
        case Field::Output:
            return window->IsOutputChosen();
        }
        return false;
    }
    const TFileDialog* DialogOf(Field field) const {
        return field == Field::Output ? static_cast<TFileDialog*>(window->SaveDialog1)
                                      : window->OpenDialog1;
    }

    // Double-clicks the field (or its label) and answers its dialog with `answer`;
    // returns what the dialog showed when it opened.
    DialogSeen DoubleClick(Field field, const std::function<void(QFileDialog*)>& answer,
                           bool onLabel = false) {
        DialogSeen seen;
        int opened = 0;
        FileDialogAnswer driver([&](QFileDialog* dialog) {
            ++opened;
            seen = Inspect(dialog, DialogOf(field));
            answer(dialog);
        });
        QWidget* target = onLabel ? static_cast<QWidget*>(Edit(field)->EditLabel) : Edit(field);
        QTest::mouseDClick(target, Qt::LeftButton, {}, target->rect().center());
        [&] { QCOMPARE(opened, 1); }();
        return seen;
    }
    DialogSeen Choose(Field field, const QString& typed, bool onLabel = false) {
        return DoubleClick(
            field, [&](QFileDialog* dialog) { AnswerWithName(dialog, typed); }, onLabel);
    }
    DialogSeen Cancel(Field field) {
        return DoubleClick(field, [](QFileDialog* dialog) { dialog->reject(); });
    }

    void DoubleClickStartNumber(bool onLabel = false) {
        QWidget* target =
            onLabel ? static_cast<QWidget*>(window->LabeledEdit1->EditLabel) : window->LabeledEdit1;
        QTest::mouseDClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    static QString StartNumberAt(std::int64_t second) {
        RandomSource source([second] { return second; });
        return QString::number(source.NewStartNumber());
    }

private slots:
    void initTestCase() { startDirectory = QDir::currentPath(); }

    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        QDir::setCurrent(dir->path());
        heldClock = 1700000000;
        ProgramRandomSource().SetClock([] { return heldClock; });
        fixture = std::make_unique<WindowFixture>();
        window = fixture->get();
    }

    void cleanup() {
        window = nullptr;
        fixture.reset();
        ProgramRandomSource().SetClock(&SystemClockSeconds);
        QDir::setCurrent(startDirectory);
        dir.reset();
    }

    void firstShown() {
        QCOMPARE(window->LabeledEdit3->text(), QString());
        QCOMPARE(window->LabeledEdit2->text(), QString());
        QCOMPARE(window->LabeledEdit4->text(), QString());
        QCOMPARE(window->LabeledEdit1->text(), StartNumberAt(heldClock));
        QVERIFY(!window->IsKeyChosen());
        QVERIFY(!window->IsInputChosen());
        QVERIFY(!window->IsOutputChosen());
    }

    void choosingThroughTheDialog_data() {
        QTest::addColumn<Field>("field");
        QTest::addColumn<bool>("onLabel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("defaultExt");
        const QString open = QStringLiteral("Zandrelv1.2 打开文件：");
        const QString save = QStringLiteral("Zandrelv1.2 保存为：");
        const QString keys = QStringLiteral("密匙文件[*.KEY]|*.key");
        const QString all = QStringLiteral("所有文件[*.*]|*.*");
        const QString output = QStringLiteral("所有文件[*.*]|*.*|TXT文本[*.TXT]|*.txt");
        QTest::newRow("key, extension added") << Field::Key << false << "secret"
                                              << "secret.key" << open << keys << ".key";
        QTest::newRow("key, on its label") << Field::Key << true << "a.key"
                                           << "a.key" << open << keys << ".key";
        QTest::newRow("key that does not exist") << Field::Key << false << "none.bin"
                                                 << "none.bin" << open << keys << ".key";
        QTest::newRow("input, no extension before a key was chosen")
            << Field::Input << false << "plain"
            << "plain" << open << all << "";
        QTest::newRow("input, on its label") << Field::Input << true << "图片.jpg"
                                             << "图片.jpg" << open << all << "";
        QTest::newRow("output, extension added") << Field::Output << false << "out"
                                                 << "out.Txt" << save << output << ".Txt";
        QTest::newRow("output, on its label") << Field::Output << true << "out.txt"
                                              << "out.txt" << save << output << ".Txt";
    }
    void choosingThroughTheDialog() {
        QFETCH(Field, field);
        QFETCH(bool, onLabel);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QFETCH(QString, defaultExt);

        const DialogSeen seen = Choose(field, Path(typed), onLabel);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.filter, filter);
        QCOMPARE(seen.defaultExt, defaultExt);
        QCOMPARE(Edit(field)->text(), Path(chosen));
        for (Field other : {Field::Key, Field::Input, Field::Output})
            QCOMPARE(Flag(other), other == field);

        // Cancelling later changes neither the field nor its flag.
        Cancel(field);
        QCOMPARE(Edit(field)->text(), Path(chosen));
        QVERIFY(Flag(field));
        // Nor does editing the field: the flag stays, the commands take the text as it is.
        Edit(field)->clear();
        QVERIFY(Flag(field));
    }

    void cancellingFirstLeavesFieldAndFlag() {
        for (Field field : {Field::Key, Field::Input, Field::Output}) {
            Edit(field)->setText(QStringLiteral("kept"));
            Cancel(field);
            QCOMPARE(Edit(field)->text(), QStringLiteral("kept"));
            QVERIFY(!Flag(field));
        }
    }

    void typedPathLeavesFlagFalse() {
        QFile file(Path(QStringLiteral("real.key")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        for (Field field : {Field::Key, Field::Input, Field::Output}) {
            Edit(field)->setFocus();
            QTest::keyClicks(Edit(field), file.fileName());
            QCOMPARE(Edit(field)->text(), file.fileName());
            QVERIFY(!Flag(field));
        }
    }

    // The key and input fields share one dialog, which keeps the last name chosen and
    // the default extension the key field set.
    void keyDialogStateCarriesIntoInputField() {
        QCOMPARE(Cancel(Field::Input).suffix, QString());
        Choose(Field::Key, Path(QStringLiteral("k.key")));
        const DialogSeen seen = Choose(Field::Input, Path(QStringLiteral("plain")));
        QCOMPARE(seen.suffix, QStringLiteral("key"));
        QCOMPARE(seen.offered, Path(QStringLiteral("k.key")));
        QCOMPARE(window->LabeledEdit2->text(), Path(QStringLiteral("plain.key")));
    }

    void lastChosenFileOfferedAgain() {
        Choose(Field::Output, Path(QStringLiteral("first.txt")));
        // A name typed and then cancelled is not remembered.
        DoubleClick(Field::Output, [&](QFileDialog* dialog) {
            dialog->selectFile(Path(QStringLiteral("abandoned.txt")));
            dialog->reject();
        });
        QCOMPARE(Cancel(Field::Output).offered, Path(QStringLiteral("first.txt")));
        QCOMPARE(window->LabeledEdit4->text(), Path(QStringLiteral("first.txt")));
    }

    void filterPositionKept() {
        DoubleClick(Field::Output, [&](QFileDialog* dialog) {
            dialog->selectNameFilter(dialog->nameFilters().value(1));
            AnswerWithName(dialog, Path(QStringLiteral("out.txt")));
        });
        const DialogSeen again = Cancel(Field::Output);
        QVERIFY2(again.filterShown.startsWith(QStringLiteral("TXT文本[*.TXT]")),
                 qPrintable(again.filterShown));
    }

    void currentDirectoryFollowsTheDialog() {
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("chosen")));
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("visited")));
        Choose(Field::Key, Path(QStringLiteral("chosen/k.key")));
        QCOMPARE(QDir::currentPath(), Path(QStringLiteral("chosen")));
        // A folder visited and then left by cancelling is where the process stays.
        DoubleClick(Field::Input, [&](QFileDialog* dialog) {
            dialog->setDirectory(Path(QStringLiteral("visited")));
            dialog->reject();
        });
        QCOMPARE(QDir::currentPath(), Path(QStringLiteral("visited")));
        QVERIFY(!window->IsInputChosen());
    }

    void startNumberFollowsTheSecond() {
        const QString first = StartNumberAt(heldClock);
        DoubleClickStartNumber();
        QCOMPARE(window->LabeledEdit1->text(), first);
        DoubleClickStartNumber(true);
        QCOMPARE(window->LabeledEdit1->text(), first);
        ++heldClock;
        DoubleClickStartNumber(true);
        QCOMPARE(window->LabeledEdit1->text(), StartNumberAt(heldClock));
        QVERIFY(window->LabeledEdit1->text() != first);
    }

    void exceptionInHandlerShownAndWindowGoesOn_data() {
        QTest::addColumn<bool>("ownException");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Exception") << true << QStringLiteral("时钟不可用.");
        QTest::newRow("anything else") << false << QString();
    }
    void exceptionInHandlerShownAndWindowGoesOn() {
        QFETCH(bool, ownException);
        QFETCH(QString, shown);
        const QString before = window->LabeledEdit1->text();
        BoxRecorder boxes;
        ProgramRandomSource().SetClock([ownException]() -> std::int64_t {
            if (ownException)
                throw Exception(QStringLiteral("时钟不可用"));
            throw 42;
        });
        DoubleClickStartNumber();
        QCOMPARE(boxes.list.size(), qsizetype(1));
        QCOMPARE(boxes.list[0].kind, MessageBoxRequest::Kind::ExceptionBox);
        QCOMPARE(boxes.list[0].text, shown);
        QCOMPARE(boxes.list[0].caption, QStringLiteral("Zandrelv1.2"));
        QCOMPARE(window->LabeledEdit1->text(), before);

        heldClock += 5;
        ProgramRandomSource().SetClock([] { return heldClock; });
        DoubleClickStartNumber();
        QCOMPARE(window->LabeledEdit1->text(), StartNumberAt(heldClock));
        Choose(Field::Key, Path(QStringLiteral("after.key")));
        QVERIFY(window->IsKeyChosen());
        QCOMPARE(boxes.list.size(), qsizetype(1));
    }
};

ZANDREL_TEST_MAIN(FileFieldsTest)
#include "FileFieldsTest.moc"
