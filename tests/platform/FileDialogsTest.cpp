// File dialogs: the state one use leaves for the next, and the current directory
// the dialog leaves behind, driven through Qt's own dialog.
#include "platform/Dialogs.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

// What the dialog showed when it opened, and how the test answered it.
struct Visit {
    QString title, directory, name, defaultSuffix;
    QStringList filters;
    int filterPosition = -1;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
};

// Runs `dialog` once: records what it shows, then, if `folder` is given, moves
// there; types `name` (if any), selects filter `choose` (1-based, 0 keeps it) and
// accepts, or rejects when `accept` is false.
bool RunDialog(TFileDialog& dialog, Visit& visit, const QString& folder, const QString& name,
               int choose, bool accept) {
    bool questioned = false;
    SetFileDialogHook([&](QFileDialog* live) {
        visit.title = live->windowTitle();
        visit.directory = live->directory().absolutePath();
        visit.name = NameBox(live)->text();
        visit.defaultSuffix = live->defaultSuffix();
        visit.acceptMode = live->acceptMode();
        QComboBox* filters = FilterBox(live);
        visit.filters.clear();
        for (int i = 0; i < filters->count(); ++i)
            visit.filters << filters->itemText(i);
        visit.filterPosition = filters->currentIndex() + 1;
        if (!folder.isEmpty())
            live->setDirectory(folder);
        if (!name.isEmpty()) {
            // Typed as a user does, through the input method, over what is offered.
            NameBox(live)->selectAll();
            QInputMethodEvent typing;
            typing.setCommitString(name);
            QApplication::sendEvent(NameBox(live), &typing);
        }
        if (choose > 0) {
            filters->setCurrentIndex(choose - 1);
            emit filters->activated(choose - 1);
        }
        // A question about replacing a file would stop here; answer it and note it.
        QTimer::singleShot(0, live, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    questioned = true;
                    for (QAbstractButton* button : box->buttons())
                        if (box->buttonRole(button) == QMessageBox::YesRole)
                            button->click();
                }
        });
        if (accept)
            static_cast<QDialog*>(live)->accept(); // as the OK button does
        else
            live->reject();
    });
    const bool result = dialog.Execute();
    SetFileDialogHook(nullptr);
    return result && !questioned;
}

} // namespace

class FileDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    QString start, keys, other;

    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void Touch(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        start = QDir(root.path()).absoluteFilePath(QStringLiteral("起点"));
        keys = QDir(root.path()).absoluteFilePath(QStringLiteral("密匙"));
        other = QDir(root.path()).absoluteFilePath(QStringLiteral("other"));
        for (const QString& dir : {start, keys, other})
            QVERIFY(QDir().mkpath(dir));
        Touch(keys + QStringLiteral("/old.key"));
        Touch(other + QStringLiteral("/data.txt"));
    }
    void init() { QVERIFY(QDir::setCurrent(start)); }

    // The key field and the input field share one open dialog.
    void openDialogCarriesItsStateFromOneUserToTheNext() {
        TOpenDialog dialog(nullptr);
        dialog.Title = QStringLiteral("Zandrelv1.2 打开文件：");

        // First use, by the key field: a name that does not exist yet is taken,
        // with the default extension added.
        dialog.DefaultExt = QStringLiteral(".key");
        dialog.Filter = QStringLiteral("密匙文件[*.KEY]|*.key");
        Visit first;
        QVERIFY(RunDialog(dialog, first, keys, QStringLiteral("新密匙"), 0, true));
        QCOMPARE(first.title, QStringLiteral("Zandrelv1.2 打开文件："));
        QCOMPARE(first.acceptMode, QFileDialog::AcceptOpen);
        QCOMPARE(first.directory, start); // nothing chosen before: the current directory
        QCOMPARE(first.name, QString());
        QCOMPARE(first.filters, QStringList{QStringLiteral("密匙文件[*.KEY]")});
        QCOMPARE(dialog.FileName, keys + QStringLiteral("/新密匙.key"));
        QCOMPARE(QDir::currentPath(), keys);

        // Second use, by the input field, which sets no default extension: the
        // key's is still there, and the name last chosen is offered in its folder.
        QVERIFY(QDir::setCurrent(start));
        dialog.Filter = QStringLiteral("所有文件[*.*]|*.*");
        Visit second;
        QVERIFY(RunDialog(dialog, second, QString(), QStringLiteral("old"), 0, true));
        QCOMPARE(second.directory, keys);
        QCOMPARE(second.name, QStringLiteral("新密匙.key"));
        QCOMPARE(second.defaultSuffix, QStringLiteral("key"));
        QCOMPARE(second.filters, QStringList{QStringLiteral("所有文件[*.*]")});
        QCOMPARE(dialog.FileName, keys + QStringLiteral("/old.key"));

        // A cancelled use changes nothing but the current directory, which is
        // the folder the dialog showed last.
        QVERIFY(QDir::setCurrent(start));
        Visit third;
        QVERIFY(!RunDialog(dialog, third, other, QStringLiteral("ignored"), 0, false));
        QCOMPARE(third.name, QStringLiteral("old.key"));
        QCOMPARE(dialog.FileName, keys + QStringLiteral("/old.key"));
        QCOMPARE(QDir::currentPath(), other);
    }

    void saveDialogKeepsTheFilterPositionAndReplacesWithoutAsking() {
        TSaveDialog dialog(nullptr);
        dialog.DefaultExt = QStringLiteral(".Txt");
        dialog.Filter = QStringLiteral("所有文件[*.*]|*.*|TXT文本[*.TXT]|*.txt");

        // The existing file is chosen at once: no question before replacing.
        Visit first;
        QVERIFY(RunDialog(dialog, first, other, QStringLiteral("data.txt"), 2, true));
        QCOMPARE(first.acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(first.filters,
                 QStringList({QStringLiteral("所有文件[*.*]"), QStringLiteral("TXT文本[*.TXT]")}));
        QCOMPARE(first.filterPosition, 1);
        QCOMPARE(dialog.FileName, other + QStringLiteral("/data.txt"));
        QCOMPARE(dialog.FilterIndex, 2);

        // The position chosen is where the next use starts; a cancelled change of
        // it is forgotten.
        Visit second;
        QVERIFY(!RunDialog(dialog, second, QString(), QString(), 1, false));
        QCOMPARE(second.filterPosition, 2);
        QCOMPARE(second.name, QStringLiteral("data.txt"));
        QCOMPARE(dialog.FilterIndex, 2);

        // The create command's filter has one entry only: the first is shown.
        dialog.Filter = QStringLiteral("密匙文件[*.KEY]|*.key");
        Visit third;
        QVERIFY(RunDialog(dialog, third, QString(), QStringLiteral("k"), 0, true));
        QCOMPARE(third.filterPosition, 1);
        QCOMPARE(dialog.FileName, other + QStringLiteral("/k.Txt"));
        QCOMPARE(dialog.FilterIndex, 1);
    }

    // A full path typed into the name box: the process moves to that file's folder.
    void okWithATypedPathLeavesTheCurrentDirectoryThere() {
        TSaveDialog dialog(nullptr);
        Visit visit;
        QVERIFY(RunDialog(dialog, visit, QString(), keys + QStringLiteral("/typed.key"), 0, true));
        QCOMPARE(visit.directory, start);
        QCOMPARE(dialog.FileName, keys + QStringLiteral("/typed.key"));
        QCOMPARE(QDir::currentPath(), keys);
    }

    // Every use opens in details, with each file's name, size, type and date shown
    // whole, whatever view or widths a use before left; the dialog keeps no settings
    // of its own, and reads none that other programs left.
    void detailsAreReadableEveryTimeAndNothingIsKept() {
        const QString folder = QDir(root.path()).absoluteFilePath(QStringLiteral("详细"));
        QVERIFY(QDir().mkpath(folder));
        QFile big(folder + QStringLiteral("/一个相当长的文件名字用来看看名字列有多宽.bin"));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(2345678));
        big.close();
        Touch(folder + QStringLiteral("/报告.txt"));
        QVERIFY(QDir::setCurrent(folder));
        // Where Qt's dialog keeps the settings that every Qt program of the user shares.
        const QString shared =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/QtProject.conf");
        const bool sharedBefore = QFile::exists(shared);
        const QByteArray sharedContent = sharedBefore ? ReadAll(shared) : QByteArray();

        for (const bool narrowedBefore : {false, true}) {
            struct {
                bool detail = false;
                int rows = 0;
                QStringList cut;
            } seen;
            SetFileDialogHook([&](QFileDialog* live) {
                auto* files = live->findChild<QTreeView*>();
                QVERIFY(files);
                seen.detail = live->viewMode() == QFileDialog::Detail;
                QAbstractItemModel* model = files->model();
                // The folder is listed by a thread of the dialog's.
                QTRY_VERIFY(model->rowCount(files->rootIndex()) == 2);
                QTest::qWait(0);
                seen.rows = model->rowCount(files->rootIndex());
                const QFontMetrics metrics = files->fontMetrics();
                for (int row = 0; row < seen.rows; ++row) {
                    for (int column = 0; column < 4; ++column) {
                        const QModelIndex index = model->index(row, column, files->rootIndex());
                        const QString text = index.data().toString();
                        const int room = files->visualRect(index).width() -
                                         (column == 0 ? files->iconSize().width() : 0);
                        if (metrics.horizontalAdvance(text) > room)
                            seen.cut << text;
                    }
                }
                // What a user might leave: another view, a column made narrow.
                files->header()->resizeSection(1, 5);
                live->setViewMode(QFileDialog::List);
                live->reject();
            });
            TOpenDialog dialog(nullptr);
            dialog.Execute();
            SetFileDialogHook(nullptr);
            QVERIFY2(seen.detail, narrowedBefore ? "after a use in list view" : "first use");
            QCOMPARE(seen.rows, 2);
            QCOMPARE(seen.cut, QStringList{});
        }
        QCOMPARE(QFile::exists(shared), sharedBefore);
        if (sharedBefore)
            QCOMPARE(ReadAll(shared), sharedContent);
    }
};

ZANDREL_TEST_MAIN(FileDialogTest)
#include "FileDialogsTest.moc"
