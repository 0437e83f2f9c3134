// Encryption and decryption through the window, end to end: the round trip, the start
// number, the progress bar and the cursor, and how each kind of failure is reported.
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// A key of the ten bytes 0 ... 9: after a byte met at position 9 the next scan
// cannot reach positions 0 ... 4.
QByteArray TenByteKey() {
    // Each byte equals its own position, so the tests can name a byte and the place where it is
    // found by one number. The last position is 9; there is no position 10.
    QByteArray key;
    for (char c = 0; c < 10; ++c)
        key.append(c);
    return key;
}

// Lowers the largest file this process may write for as long as it lives.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit stays as it was, which lets an ordinary
    // process raise the soft one again in the destructor.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

} // namespace

// Each test builds its Workspace before the window and the box recorder. Locals are destroyed in
// reverse order, so the window is gone before its folder is removed. Qt Test runs a slot once for
// each row of the _data slot that shares its name.
class CipherTest : public CommandTest {
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test. The setting holds for the whole process, and
    // the full-disk test depends on it.
    void initTestCase() {
        // A write beyond the file size limit then fails with EFBIG instead of ending us.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("startNumber");
        QTest::addColumn<int>("header"); // -999 for a newly drawn start number
        QTest::newRow("0") << "0" << 0;
        // The largest number kept lies one above the largest one drawn: a typed 231001 stays,
        // while a redrawn number must fall in 0 ... 231000.
        QTest::newRow("largest kept") << "231001" << 231001;
        QTest::newRow("above the largest, redrawn") << "231002" << -999;
        QTest::newRow("negative") << "-5" << -5;
        // A full key has 231072 bytes and the remainder keeps its sign: -231073 is one whole key
        // length and -1, so the file begins with -1. The -5 above is shorter than the key and
        // stays as it is.
        QTest::newRow("negative beyond the key size") << "-231073" << -1;
        // Hexadecimal 10 is 16. Blanks are accepted before the number but not after it; the
        // "trailing blank" row further down covers that side.
        QTest::newRow("hexadecimal, leading blanks") << "  0x10" << 16;
    }

    void roundTrip() {
        QFETCH(QString, startNumber);
        QFETCH(int, header);
        Workspace workspace;
        const QByteArray plain = SampleBytes(150000);
        WriteBytes(workspace.Path("in.bin"), plain);

        WindowFixture window;
        BoxRecorder boxes;
        QVERIFY(window.CreateKey(workspace.Path("k.key")));
        QVERIFY(window.ChooseAll(workspace.Path("k.key"), workspace.Path("in.bin"),
                                 workspace.Path("cipher.txt")));
        window->LabeledEdit1->setText(startNumber);
        window.Encrypt();

        QCOMPARE(boxes.Texts(), QStringList{});
        const QByteArray cipher = ReadBytes(workspace.Path("cipher.txt"));
        // The blank after the last number is part of the format, and the whole text stays on one
        // line.
        QVERIFY(cipher.endsWith(' ') && !cipher.contains('\n'));
        const QList<long long> numbers = NumbersOf(cipher);
        // One number for the start and one for each plain byte: 150001 in all.
        QCOMPARE(numbers.size(), plain.size() + 1);
        // A redrawn number cannot be known beforehand, so only its range is checked, and the field
        // must show the same number that the file got.
        if (header == -999) {
            QVERIFY(numbers.first() >= 0 && numbers.first() <= 231000);
            QCOMPARE(window->LabeledEdit1->text(), QString::number(numbers.first()));
        } else {
            QCOMPARE(numbers.first(), header);
            // The field keeps the text as typed even where the file differs: "-231073" stays
            // although the header is -1.
            QCOMPARE(window->LabeledEdit1->text(), startNumber);
        }
        // After a success the bar is back at 0. After a failed byte it stays where the run
        // stopped, as the two tests with the short key check.
        QCOMPARE(window->ProgressBar1->value(), 0);
        QCOMPARE(CursorOf(&*window), crDefault);

        // The key stays chosen from the first half. Only the input and the output change, and the
        // result goes to a new file, so it can be compared with the plain bytes.
        QVERIFY(window.Choose(window->LabeledEdit2, workspace.Path("cipher.txt")));
        QVERIFY(window.Choose(window->LabeledEdit4, workspace.Path("back.bin")));
        window.Decrypt();
        QCOMPARE(boxes.Texts(), QStringList{});
        QVERIFY(ReadBytes(workspace.Path("back.bin")) == plain);
        QCOMPARE(window->ProgressBar1->value(), 0);
        QCOMPARE(CursorOf(&*window), crDefault);
    }

    void emptyInput() {
        Workspace workspace;
        WriteFullKeyFile(workspace.Path("k.key"));
        WriteBytes(workspace.Path("empty.bin"), {});
        WindowFixture window;
        BoxRecorder boxes;
        QVERIFY(window.ChooseAll(workspace.Path("k.key"), workspace.Path("empty.bin"),
                                 workspace.Path("cipher.txt")));
        window->LabeledEdit1->setText("-12");
        window.Encrypt();
        // With no bytes to encode, the output is the start number and its blank alone.
        QCOMPARE(ReadBytes(workspace.Path("cipher.txt")), QByteArray("-12 "));

        QVERIFY(window.Choose(window->LabeledEdit2, workspace.Path("cipher.txt")));
        QVERIFY(window.Choose(window->LabeledEdit4, workspace.Path("back.bin")));
        window.Decrypt();
        // ReadBytes returns "<missing>" for a file it cannot open, so an empty result also proves
        // that the output file exists.
        QCOMPARE(ReadBytes(workspace.Path("back.bin")), QByteArray());
        QCOMPARE(boxes.Texts(), QStringList{});
        QCOMPARE(window->ProgressBar1->value(), 0);
    }

    void invalidStartNumberGoesToTheExceptionBox_data() {
        QTest::addColumn<QString>("startNumber");
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("trailing blank") << "12 ";
        // One above the largest signed 32-bit value, 2147483647.
        QTest::newRow("beyond 32 bits") << "2147483648";
    }

    // The conversion error comes after the backup and the new output were made. A run
    // that ends before it wrote anything puts the folder back as a cancel does: the
    // earlier output under its name, the older backup (a good copy) under its own.
    void invalidStartNumberGoesToTheExceptionBox() {
        QFETCH(QString, startNumber);
        Workspace workspace;
        WriteFullKeyFile(workspace.Path("k.key"));
        WriteBytes(workspace.Path("in.bin"), "plain");
        WriteBytes(workspace.Path("out.txt"), "previous output");
        WriteBytes(workspace.Path("out.BAK"), "good copy");
        WindowFixture window;
        QVERIFY(window.ChooseAll(workspace.Path("k.key"), workspace.Path("in.bin"),
                                 workspace.Path("out.txt")));
        // Choosing the files must leave the current folder at the workspace. Anything made
        // relative to it then shows up in the snapshots as well.
        QCOMPARE(QDir::currentPath(), workspace.Root());
        window->LabeledEdit1->setText(startNumber);
        // Taken after the fixtures are written and before the run. It holds names and contents, so
        // a leftover file, a lost backup or a swapped content would each make the comparison below
        // fail.
        const auto before = Snapshot(workspace.Root());
        BoxRecorder boxes;
        window.Encrypt();

        // For the empty row nothing stands between the quotes.
        QCOMPARE(boxes.Texts(),
                 QStringList{QString("'%1' is not a valid integer value.").arg(startNumber)});
        QCOMPARE(boxes.list.first().kind, MessageBoxRequest::Kind::ExceptionBox);
        QCOMPARE(boxes.list.first().caption, QStringLiteral("Zandrelv1.2"));
        QCOMPARE(Snapshot(workspace.Root()), before);
        QCOMPARE(CursorOf(&*window), crDefault);
        // The error must not leave the window locked: both buttons work again and no operation
        // counts as running.
        QVERIFY(window->Button2->isEnabled() && window->Button3->isEnabled());
        QVERIFY(!window->IsOperationRunning());
    }

    void unreachableByteKeepsTheNumbersBeforeIt() {
        Workspace workspace;
        WriteKeyFile(workspace.Path("short.key"), TenByteKey());
        // 5 is met at position 5 every time (distance 5); the 0 after it lies out of reach.
        const QByteArray plain = QByteArray(150, 5) + QByteArray(1, 0) + QByteArray(49, 5);
        // 200 bytes in all: 150 that can be encoded, the one that cannot, and 49 more whose
        // numbers must not appear in the output.
        WriteBytes(workspace.Path("in.bin"), plain);
        WindowFixture window;
        QVERIFY(window.ChooseAll(workspace.Path("short.key"), workspace.Path("in.bin"),
                                 workspace.Path("cipher.txt")));
        window->LabeledEdit1->setText("0");
        BoxRecorder boxes;
        QByteArray writtenWhenTold;
        // Reads the output while the box is still up. The numbers must be in the file by the time
        // the user is told, not only after the box is closed.
        boxes.whileShown = [&](const MessageBoxRequest&) {
            writtenWhenTold = ReadBytes(workspace.Path("cipher.txt"));
        };
        window.Encrypt();

        QCOMPARE(boxes.Texts(), QStringList{"加密异常！"});
        QCOMPARE(boxes.list.first().kind, MessageBoxRequest::Kind::OwnedByApplicationWindow);
        QCOMPARE(boxes.list.first().caption, QStringLiteral("出错："));
        QCOMPARE(boxes.list.first().flags, MB_ICONERROR);
        QByteArray expected("0 ");
        for (int i = 0; i < 150; ++i)
            expected += "5 ";
        QCOMPARE(writtenWhenTold, expected);
        // Closing the box adds nothing and removes nothing: the partial output stays.
        QCOMPARE(ReadBytes(workspace.Path("cipher.txt")), expected);
        // Left at the last byte that was encoded: 149 * 100 / 200.
        QCOMPARE(window->ProgressBar1->value(), 74);
        QCOMPARE(CursorOf(&*window), crDefault);
    }

    void positionOutsideTheKeyKeepsTheBytesBeforeIt() {
        Workspace workspace;
        WriteKeyFile(workspace.Path("short.key"), TenByteKey());
        // Each 9 lands on position 9; the 10 after them passes the end of the key.
        QByteArray cipher("0 ");
        for (int i = 0; i < 150; ++i)
            cipher += "9 ";
        // Taken before the bad number is appended, so it marks the end of the last good one: 2
        // characters of header and 150 times 2 make 302.
        const qsizetype afterLastGood = cipher.size();
        cipher += "10 ";
        for (int i = 0; i < 49; ++i)
            cipher += "9 ";
        WriteBytes(workspace.Path("cipher.txt"), cipher);
        WindowFixture window;
        QVERIFY(window.ChooseAll(workspace.Path("short.key"), workspace.Path("cipher.txt"),
                                 workspace.Path("out.bin")));
        BoxRecorder boxes;
        QByteArray writtenWhenTold;
        boxes.whileShown = [&](const MessageBoxRequest&) {
            writtenWhenTold = ReadBytes(workspace.Path("out.bin"));
        };
        window.Decrypt();

        QCOMPARE(boxes.Texts(), QStringList{"解密异常！"});
        // A decryption error comes in an application box with OK and Cancel; the encryption error
        // above is owned by the application window and has the error icon.
        QCOMPARE(boxes.list.first().kind, MessageBoxRequest::Kind::ApplicationBox);
        QCOMPARE(boxes.list.first().caption, QStringLiteral("出错："));
        QCOMPARE(boxes.list.first().flags, MB_OKCANCEL);
        QCOMPARE(writtenWhenTold, QByteArray(150, 9));
        QCOMPARE(ReadBytes(workspace.Path("out.bin")), QByteArray(150, 9));
        // The text has 403 characters, of which 101 follow the last good number. The rest is 101 /
        // 403, about 0.2506, and the bar shows 74 after truncation.
        const double rest = double(cipher.size() - afterLastGood) / double(cipher.size());
        QCOMPARE(window->ProgressBar1->value(), int((1.0 - rest) * 100));
        QCOMPARE(CursorOf(&*window), crDefault);
    }

    void fullDiskIsReportedAndTheBackupKept_data() {
        QTest::addColumn<bool>("encrypt");
        QTest::newRow("encrypt") << true;
        QTest::newRow("decrypt") << false;
    }

    void fullDiskIsReportedAndTheBackupKept() {
        QFETCH(bool, encrypt);
        Workspace workspace;
        WriteFullKeyFile(workspace.Path("k.key"));
        const QByteArray plain = SampleBytes(100000);
        // Made with the same start number, 33, that is typed below. One row uses it as the input,
        // the other as the text that the window's output must begin with.
        const QByteArray cipher = CipherTextOf(workspace.Path("k.key"), plain, 33);
        WriteBytes(workspace.Path("in.dat"), encrypt ? plain : cipher);
        WriteBytes(workspace.Path("out.txt"), "previous output");
        WindowFixture window;
        QVERIFY(window.ChooseAll(workspace.Path("k.key"), workspace.Path("in.dat"),
                                 workspace.Path("out.txt")));
        window->LabeledEdit1->setText("33");
        BoxRecorder boxes;
        {
            // The limit covers the run alone. The fixtures, far larger than 16384 bytes, are
            // written before it, and the inner block ends it before anything else happens.
            const FileSizeLimit limit(16384);
            encrypt ? window.Encrypt() : window.Decrypt();
        }

        QCOMPARE(boxes.Texts(), QStringList{encrypt ? "加密异常！" : "解密异常！"});
        // The earlier output stays under its backup name because this run had already written
        // something; the invalid start number above, which wrote nothing, is undone completely.
        QCOMPARE(ReadBytes(QDir::current().filePath("out.BAK")), QByteArray("previous output"));
        const QByteArray written = ReadBytes(workspace.Path("out.txt"));
        // The file is filled exactly to the limit. The cut may fall inside a number, so the next
        // check compares raw bytes with the start of the full result rather than parsed numbers.
        QCOMPARE(written.size(), 16384);
        QVERIFY((encrypt ? cipher : plain).startsWith(written));
        QCOMPARE(CursorOf(&*window), crDefault);
    }
};

ZANDREL_TEST_MAIN(CipherTest)
#include "CipherTest.moc"
