// Files dragged from a file manager onto the fields: one local file picks it, as
// the field's dialog does; anything else changes nothing.
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

enum class Field { Key, Input, Output, StartNumber };

TLabeledEdit* EditOf(TVuvirOvuzM& window, Field field) {
    switch (field) {
    case Field::Key:
        return window.LabeledEdit3;
    case Field::Input:
        return window.LabeledEdit2;
    case Field::Output:
        return window.LabeledEdit4;
    case Field::StartNumber:
        break;
    }
    return window.LabeledEdit1;
}

bool FlagOf(const TVuvirOvuzM& window, Field field) {
    switch (field) {
    case Field::Key:
        return window.IsKeyChosen();
    case Field::Input:
        return window.IsInputChosen();
    case Field::Output:
        return window.IsOutputChosen();
    case Field::StartNumber:
        break;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Field)

class FileDropTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath("files/sub") && QDir(dir_.path()).mkpath("elsewhere"));
        for (const QString name : {"files/a.key", "files/密文 1.txt", "files/b.dat"}) {
            QFile file(dir_.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir::setCurrent(dir_.filePath("elsewhere")));
    }

    void drop_data() {
        QTest::addColumn<Field>("field");
        QTest::addColumn<bool>("onLabel");
        QTest::addColumn<QStringList>("urls"); // relative names are files in the fixture
        QTest::addColumn<bool>("picked");

        const QStringList key{"files/a.key"};
        QTest::newRow("key") << Field::Key << false << key << true;
        QTest::newRow("key, on its label") << Field::Key << true << key << true;
        QTest::newRow("input, Chinese name with a blank")
            << Field::Input << false << QStringList{"files/密文 1.txt"} << true;
        QTest::newRow("input, on its label") << Field::Input << true << key << true;
        QTest::newRow("output, existing") << Field::Output << false << key << true;
        QTest::newRow("output, new name")
            << Field::Output << false << QStringList{"files/new.txt"} << true;
        QTest::newRow("output, new name, on its label")
            << Field::Output << true << QStringList{"files/new.txt"} << true;

        QTest::newRow("key, no such file")
            << Field::Key << false << QStringList{"files/new.key"} << false;
        QTest::newRow("input, no such file")
            << Field::Input << false << QStringList{"files/new.dat"} << false;
        QTest::newRow("output, folder does not exist")
            << Field::Output << false << QStringList{"missing/new.txt"} << false;
        QTest::newRow("key, two files")
            << Field::Key << false << QStringList{"files/a.key", "files/b.dat"} << false;
        QTest::newRow("output, two files, on its label")
            << Field::Output << true << QStringList{"files/a.key", "files/b.dat"} << false;
        QTest::newRow("input, a folder")
            << Field::Input << false << QStringList{"files/sub"} << false;
        QTest::newRow("output, a folder")
            << Field::Output << false << QStringList{"files/sub"} << false;
        QTest::newRow("key, a web address")
            << Field::Key << false << QStringList{"https://example.org/a.key"} << false;
        QTest::newRow("start number field") << Field::StartNumber << false << key << false;
        QTest::newRow("start number label") << Field::StartNumber << true << key << false;
    }

    void drop() {
        QFETCH(Field, field);
        QFETCH(bool, onLabel);
        QFETCH(QStringList, urls);
        QFETCH(bool, picked);

        QList<QUrl> list;
        for (const QString& url : urls)
            list.append(url.contains("://") ? QUrl(url) : QUrl::fromLocalFile(dir_.filePath(url)));

        WindowFixture window;
        TLabeledEdit* edit = EditOf(*window, field);
        edit->setText("kept");
        QWidget* target = onLabel ? static_cast<QWidget*>(edit->EditLabel) : edit;

        QCOMPARE(window.DropUrls(target, list), picked);
        if (picked) {
            const QString path = dir_.filePath(urls.first());
            QCOMPARE(edit->text(), path);
            QVERIFY(FlagOf(*window, field));
            QCOMPARE(QDir::currentPath(), dir_.filePath("files"));
        } else {
            QCOMPARE(edit->text(), QString("kept"));
            QCOMPARE(QDir::currentPath(), dir_.filePath("elsewhere"));
        }
        // Only the field dropped on has changed.
        for (const Field other : {Field::Key, Field::Input, Field::Output}) {
            if (other != field || !picked)
                QVERIFY(!FlagOf(*window, other));
        }
    }

    void cleanup() { QDir::setCurrent(QDir::tempPath()); }

private:
    QTemporaryDir dir_;
};

ZANDREL_TEST_MAIN(FileDropTest)
#include "FileDropTest.moc"
