// The output file's placed form, which the engine's workers write through: bytes land
// at their offsets after what was handed over in order, the end cuts off whatever lies
// beyond it, and a failed placed write is the window's own failure.
#include "app/CommandError.h"
#include "app/FileOutputSink.h"
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

void Place(PlacedOutput& placed, const QByteArray& bytes, std::uint64_t offset) {
    placed.WriteAt(bytes.constData(), static_cast<std::size_t>(bytes.size()), offset);
}

} // namespace

class PlacedOutputTest : public QObject {
    Q_OBJECT

private slots:
    void placedBytesFollowTheOrderedOnesAndTheEndCutsTheRest() {
        Workspace workspace;
        FileOutputSink sink;
        sink.Create(workspace.Path("out.txt"));
        PlacedOutput* placed = sink.Placed();
        QVERIFY(placed);
        sink.Write("12 ", 3);
        sink.Release(); // the engine hands the ordered part over before it places
        QVERIFY(sink.HasWritten());
        // Two workers at once, the later range first; the third range lies beyond
        // a failure and is cut off by the end.
        std::thread later([&] { Place(*placed, "40 50 ", 12); });
        std::thread earlier([&] { Place(*placed, "10 20 30 ", 3); });
        later.join();
        earlier.join();
        Place(*placed, "99 99 ", 18);
        placed->SetEnd(18);
        sink.Write("7 ", 2); // whatever follows goes after the end
        sink.Close();
        QCOMPARE(ReadBytes(workspace.Path("out.txt")), QByteArray("12 10 20 30 40 50 7 "));
    }

    // Whether the run counts as having written decides whether a failed run keeps
    // its output or puts the folder back, so it must follow the end the engine set.
    void writtenFollowsTheEnd_data() {
        QTest::addColumn<std::uint64_t>("end");
        QTest::addColumn<bool>("written");
        QTest::newRow("cut to nothing") << std::uint64_t{0} << false;
        QTest::newRow("kept in part") << std::uint64_t{3} << true;
    }

    void writtenFollowsTheEnd() {
        QFETCH(std::uint64_t, end);
        QFETCH(bool, written);
        Workspace workspace;
        FileOutputSink sink;
        sink.Create(workspace.Path("out.bin"));
        Place(*sink.Placed(), "abcdef", 0);
        QVERIFY(sink.HasWritten());
        sink.Placed()->SetEnd(end);
        QCOMPARE(sink.HasWritten(), written);
        sink.Close();
        QCOMPARE(ReadBytes(workspace.Path("out.bin")), QByteArray("abcdef").left(int(end)));
    }

    void failedPlacedWriteIsTheWindowsFailure() {
        Workspace workspace;
        FileOutputSink sink;
        sink.Create(workspace.Path("out.txt"));
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &lowered);
        std::optional<CommandError> raised;
        // On a worker, as the engine places: the reason must come from that thread.
        std::thread worker([&] {
            try {
                Place(*sink.Placed(), QByteArray(200, '5'), 4000);
            } catch (const CommandError& error) {
                raised = error;
            }
        });
        worker.join();
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(raised);
        QCOMPARE(raised->WhatFailed(), CommandError::Cause::OutputNotWritten);
        QVERIFY(raised->SystemError());
        QCOMPARE(raised->SystemError()->Kind(), zsys::ErrorKind::FileTooLarge);
        sink.CloseQuietly();
    }
};

ZANDREL_TEST_MAIN(PlacedOutputTest)
#include "PlacedOutputTest.moc"
