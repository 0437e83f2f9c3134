// The window's create command and the disk: a new key, and one that replaces a
// key moved to its backup name, reach the disk data first and their folder after,
// as the fault layer linked in here logs the calls.
#include "tests/faults/CallLog.h"
#include "tests/faults/FaultFiles.h"
#include "tests/faults/FaultInjection.h"

#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QtTest>

class WindowDiskErrors : public QObject {
    Q_OBJECT
private slots:
    void keySyncedIntoPlace_data() {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new key") << false;
        QTest::newRow("replacing a key") << true;
    }

    void keySyncedIntoPlace() {
        QFETCH(bool, replacing);
        ScratchFolder folder, logFolder;
        const std::string key = folder.Path("new.key");
        const std::string log = logFolder.Path("calls.log");
        if (replacing)
            WriteFile(key, "the old key");
        WindowFixture window;
        BoxRecorder boxes;
        ZandrelFaultLogTo(log.c_str());
        const bool created = window.CreateKey(QString::fromStdString(key));
        ZandrelFaultLogTo(nullptr);
        QVERIFY(created);
        QCOMPARE(boxes.Texts(), QStringList{});
        QCOMPARE(ReadFile(key).value_or("").size(), std::size_t{231076});
        const std::string problem = CheckSyncedIntoPlace(ReadCallLog(log), key);
        QVERIFY2(problem.empty(), problem.c_str());
    }
};

ZANDREL_TEST_MAIN(WindowDiskErrors)
#include "WindowDiskErrorsTest.moc"
