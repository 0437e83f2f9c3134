// The window's encrypt and decrypt commands under faults: a full disk, a kill in the
// middle of an encryption, files that vanish or shrink under it, inputs and keys
// that are no regular files, a key file replaced while the window is open, and files
// the user may not read or write. Cases that could hang, exhaust memory, need
// another user or must be killed run the window in a child process
// (faults_window_command); the others drive the window in this process.
#include "tests/faults/ChildProcess.h"
#include "tests/faults/FaultFiles.h"
#include "tests/faults/FaultInjection.h"

#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MiB = 1024 * 1024;
const QString EncryptFailed = QStringLiteral("加密异常！");
const QString DecryptFailed = QStringLiteral("解密异常！");
const std::string Earlier = "the earlier output, which must survive\n";

QString Q(const std::string& path) {
    return QString::fromStdString(path);
}

// Writes past `bytes` fail with EFBIG, as on a full disk, until the guard ends.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        const struct rlimit limit { bytes, old_.rlim_max };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    struct rlimit old_ {};
    void (*old_handler_)(int);
};

// A key, an input (random bytes, or their cipher text for decryption) and an
// earlier output in one folder, the output possibly in a folder of its own.
struct Files {
    Files(std::size_t plainSize, bool decrypt, std::string outputFolder = {}) {
        WriteNewKeyFile(key);
        plain = RandomBytes(plainSize, plainSize + 1);
        WriteFile(input, decrypt ? CipherTextOf(key, plain, 4321) : plain);
        WriteFile(placeholder, "placeholder");
        if (outputFolder.empty())
            outputFolder = folder.Root();
        output = outputFolder + "/out.txt";
        backup = outputFolder + "/out.BAK";
    }
    ScratchFolder folder;
    std::string key = folder.Path("k.key");
    std::string input = folder.Path("in.bin");
    std::string placeholder = folder.Path("placeholder.dat");
    std::string output, backup, plain;
};

void Run(WindowFixture& window, bool decrypt) {
    if (decrypt)
        window.Decrypt();
    else
        window.Encrypt();
}

// The window in a child process; its boxes come back as "box: <text>" lines.
ChildResult RunWindowChild(const std::string& command, const Files& files, const std::string& key,
                           const std::string& input, ChildOptions options = {}) {
    options.arguments = {WINDOW_COMMAND, command, key, input, files.output, "7", files.placeholder};
    return RunChild(options);
}

QStringList BoxesOf(const ChildResult& result) {
    QStringList boxes;
    for (const QString& line : QString::fromUtf8(result.output).split('\n'))
        if (line.startsWith(QLatin1String("box: ")))
            boxes.append(line.mid(5));
    return boxes;
}

bool Finished(const ChildResult& result) {
    return result.exited && result.exitCode == 0 &&
           result.output.find("finished\n") != std::string::npos;
}

std::string Name(const std::string& path) {
    return fs::path(path).filename().string();
}

} // namespace

class WindowFaults : public QObject {
    Q_OBJECT
private slots:
    void fullDisk_data();
    void fullDisk();
    void fileChangesUnderIt_data();
    void fileChangesUnderIt();
    void specialFiles_data();
    void specialFiles();
    void keyFileReplacedWhileOpen();
    void killedMidEncryption();
    void unprivileged_data();
    void unprivileged();
};

void WindowFaults::fullDisk_data() {
    QTest::addColumn<bool>("decrypt");
    QTest::addColumn<bool>("tinyFilesystem");
    QTest::addColumn<QString>("status");
    QTest::newRow("encrypt past a file-size limit") << false << false << "加密失败：文件太大";
    QTest::newRow("decrypt past a file-size limit") << true << false << "解密失败：文件太大";
    QTest::newRow("encrypt on a full file system") << false << true << "加密失败：磁盘空间不足";
    QTest::newRow("decrypt on a full file system") << true << true << "解密失败：磁盘空间不足";
}

// The failure box, the status line saying why, the earlier output at its backup
// name, the new output holding what was produced before the disk filled, and
// nothing else changed.
void WindowFaults::fullDisk() {
    QFETCH(bool, decrypt);
    QFETCH(bool, tinyFilesystem);
    QFETCH(QString, status);
    ScratchFolder outer;
    std::optional<TinyFilesystem> tiny;
    std::string outputFolder;
    if (tinyFilesystem) {
        tiny.emplace(outer.Path("small"), 64 * 1024);
        if (!tiny->Mounted())
            QSKIP(qPrintable("cannot mount a tiny tmpfs here (" + Q(tiny->Reason()) +
                             "); the file-size limit rows cover a full disk"));
        outputFolder = outer.Path("small");
    }
    Files files(128 * 1024, decrypt, outputFolder);
    WriteFile(files.output, Earlier);
    WindowFixture window;
    QVERIFY(
        window.ChooseAnyPaths(Q(files.key), Q(files.input), Q(files.output), Q(files.placeholder)));
    window->LabeledEdit1->setText(QStringLiteral("4321"));
    const FolderSnapshot before = Snapshot(files.folder.Root());

    BoxRecorder boxes;
    {
        std::optional<FileSizeLimit> limit;
        if (!tiny)
            limit.emplace(16 * 1024);
        Run(window, decrypt);
    }

    QCOMPARE(boxes.Texts(), QStringList{decrypt ? DecryptFailed : EncryptFailed});
    QCOMPARE(window->Panel1->Caption(), status);
    QCOMPARE(ReadFile(files.backup), std::optional(Earlier));
    const std::string full = decrypt ? files.plain : CipherTextOf(files.key, files.plain, 4321);
    const std::string written = ReadFile(files.output).value_or("<missing>");
    QVERIFY2(written.size() < full.size() && full.starts_with(written),
             "the output does not hold the start of the result");
    FolderSnapshot expected = before;
    if (tiny) {
        QCOMPARE(Snapshot(outputFolder).size(), std::size_t{2}); // out.txt and out.BAK
    } else {
        expected[Name(files.output)] = written;
        expected[Name(files.backup)] = Earlier;
    }
    QCOMPARE(Snapshot(files.folder.Root()), expected);
}

void WindowFaults::fileChangesUnderIt_data() {
    QTest::addColumn<bool>("decrypt");
    QTest::addColumn<bool>("key");
    QTest::addColumn<int>("fault");
    QTest::newRow("encrypt, the input vanishes") << false << false << int(ZandrelFaultVanish);
    QTest::newRow("encrypt, the input shrinks") << false << false << int(ZandrelFaultShrink);
    QTest::newRow("encrypt, the key vanishes") << false << true << int(ZandrelFaultVanish);
    QTest::newRow("encrypt, the key shrinks") << false << true << int(ZandrelFaultShrink);
    QTest::newRow("decrypt, the input vanishes") << true << false << int(ZandrelFaultVanish);
    QTest::newRow("decrypt, the input shrinks") << true << false << int(ZandrelFaultShrink);
}

// Between the checks and the read another program deletes the file or cuts it in
// half. The command reports its failure (or, for a shorter input, uses exactly what
// is there) and the earlier output stays at its backup name, unless the run failed
// before it wrote anything: then the folder is as before, as after a cancel.
void WindowFaults::fileChangesUnderIt() {
    QFETCH(bool, decrypt);
    QFETCH(bool, key);
    QFETCH(int, fault);
    Files files(64 * 1024, decrypt);
    WriteFile(files.output, Earlier);
    WindowFixture window;
    QVERIFY(
        window.ChooseAnyPaths(Q(files.key), Q(files.input), Q(files.output), Q(files.placeholder)));
    window->LabeledEdit1->setText(QStringLiteral("4321"));
    const std::string target = key ? files.key : files.input;
    const std::string original = ReadFile(target).value();

    BoxRecorder boxes;
    ZandrelFaultArm(target.c_str(), fault);
    Run(window, decrypt);
    ZandrelFaultDisarm();

    QVERIFY2(ZandrelFaultFired(), "the command never opened or read the file");
    if (decrypt && fault == ZandrelFaultVanish) {
        QCOMPARE(boxes.Texts(), QStringList{DecryptFailed});
        QCOMPARE(ReadFile(files.output), std::optional(Earlier));
        QCOMPARE(ReadFile(files.backup), std::nullopt);
        return;
    }
    QCOMPARE(ReadFile(files.backup), std::optional(Earlier));
    const std::string output = ReadFile(files.output).value_or("<missing>");
    if (fault == ZandrelFaultShrink && !key && boxes.Texts().isEmpty()) {
        const std::string shorter = original.substr(0, original.size() / 2);
        if (decrypt)
            QCOMPARE(std::optional(output), PlainTextOf(files.key, shorter));
        else
            QCOMPARE(PlainTextOf(files.key, output), std::optional(shorter));
        return;
    }
    QCOMPARE(boxes.Texts(), QStringList{decrypt ? DecryptFailed : EncryptFailed});
    if (fault == ZandrelFaultShrink && !key) {
        // Read as it is worked on, the input was cut after its first half had been
        // read: the output holds the text of exactly the bytes read before the cut
        // (when decrypting, of the whole numbers among them).
        const std::string shorter = original.substr(0, original.size() / 2);
        if (decrypt)
            QCOMPARE(std::optional(output),
                     PlainTextOf(files.key, shorter.substr(0, shorter.rfind(' ') + 1)));
        else
            QCOMPARE(PlainTextOf(files.key, output), std::optional(shorter));
        return;
    }
    // What was written before the failure: the header of an encryption, nothing more.
    QCOMPARE(output, std::string("4321 "));
}

void WindowFaults::specialFiles_data() {
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("checkBox"); // the box of a failed check, if one applies
    QTest::newRow("input is a folder")
        << false << "folder" << QStringLiteral("没有找到要加密的文件！");
    QTest::newRow("input is /dev/null") << false << "/dev/null" << QString();
    QTest::newRow("input is /dev/zero") << false << "/dev/zero" << QString();
    QTest::newRow("input is a FIFO") << false << "fifo" << QString();
    QTest::newRow("key is a folder") << true << "folder" << QStringLiteral("没有找到密匙文件！");
    QTest::newRow("key is /dev/null") << true << "/dev/null" << QString();
    QTest::newRow("key is /dev/zero") << true << "/dev/zero" << QString();
    QTest::newRow("key is a FIFO") << true << "fifo" << QString();
}

// A folder fails its check. A device or a FIFO must neither hang the window nor make
// it read without end: the command ends in good time with bounded memory, with its
// failure box, or, for an input, reading what its end says is there (nothing) as an
// empty input. A key is never loaded from one.
void WindowFaults::specialFiles() {
    QFETCH(bool, key);
    QFETCH(QString, kind);
    QFETCH(QString, checkBox);
    Files files(1000, false);
    std::string special = kind.toStdString();
    if (kind == QLatin1String("folder")) {
        special = files.folder.Path("folder");
        fs::create_directory(special);
    } else if (kind == QLatin1String("fifo")) {
        special = files.folder.Path("fifo");
        QCOMPARE(::mkfifo(special.c_str(), 0600), 0);
    }
    const FolderSnapshot before = Snapshot(files.folder.Root());

    ChildOptions options;
    options.timeoutSeconds = 30;
    options.memoryLimitBytes = 768 * MiB;
    const ChildResult result = RunWindowChild("encrypt", files, key ? special : files.key,
                                              key ? files.input : special, options);

    QVERIFY2(!result.timedOut && !result.memoryExceeded, result.Describe().c_str());
    QVERIFY2(Finished(result), result.Describe().c_str());
    FolderSnapshot expected = before;
    if (!checkBox.isEmpty()) {
        QCOMPARE(BoxesOf(result), QStringList{checkBox});
    } else if (!key && BoxesOf(result).isEmpty()) {
        expected[Name(files.output)] = "7 "; // an empty input: the header alone
    } else {
        QCOMPARE(BoxesOf(result), QStringList{EncryptFailed});
        expected[Name(files.output)] = "7 "; // the header written before the failure
    }
    QCOMPARE(Snapshot(files.folder.Root()), expected);
}

// The window keeps no key: each run loads the key file as it then is. A key file
// replaced during a run does not disturb that run, which keeps the key it loaded.
void WindowFaults::keyFileReplacedWhileOpen() {
    Files files(64 * 1024, false);
    const std::string firstKey = files.folder.Path("first-key.copy");
    WriteFile(firstKey, ReadFile(files.key).value());
    WindowFixture window;
    QVERIFY(
        window.ChooseAnyPaths(Q(files.key), Q(files.input), Q(files.output), Q(files.placeholder)));
    window->LabeledEdit1->setText(QStringLiteral("100"));

    BoxRecorder boxes;
    bool replacedDuringRun = false;
    QTimer::singleShot(0, window.get(), [&] {
        if (!window->IsOperationRunning())
            return;
        const std::string fresh = files.folder.Path("fresh.key");
        WriteNewKeyFile(fresh);
        fs::rename(fresh, files.key);
        replacedDuringRun = true;
    });
    window.Encrypt();
    QVERIFY2(replacedDuringRun, "the key file was not replaced while the encryption ran");
    QCOMPARE(boxes.Texts(), QStringList{});
    QCOMPARE(PlainTextOf(firstKey, ReadFile(files.output).value()), std::optional(files.plain));

    window.Encrypt();
    QCOMPARE(boxes.Texts(), QStringList{});
    const std::string second = ReadFile(files.output).value();
    QCOMPARE(PlainTextOf(files.key, second), std::optional(files.plain));
    QVERIFY(PlainTextOf(firstKey, second) != std::optional(files.plain));
}

// Killed in the middle of a long encryption: the earlier output is intact at its
// backup name, the key file and the input untouched, and the older backup it
// replaces waits under its parked name, where the next run that needs the backup
// name recognises it as left by a killed run and deletes it, as that run would have.
void WindowFaults::killedMidEncryption() {
    Files files(32 * MiB, false);
    WriteFile(files.output, Earlier);
    WriteFile(files.backup, "older backup");
    const std::string parked = fs::path(files.backup).parent_path() / ".out.BAK.zandrel-parked";
    const std::string key = ReadFile(files.key).value();

    ChildOptions options;
    options.killWhen = [&] {
        std::error_code ignored;
        return fs::exists(files.backup, ignored) &&
               fs::file_size(files.output, ignored) >= 256 * 1024 && !ignored;
    };
    const ChildResult result = RunWindowChild("encrypt", files, files.key, files.input, options);

    QVERIFY2(result.killedOnCondition && result.signal == SIGKILL,
             ("the encryption was not caught in the middle: " + result.Describe()).c_str());
    QCOMPARE(ReadFile(files.backup), std::optional(Earlier));
    QCOMPARE(ReadFile(parked), std::optional<std::string>("older backup"));
    QVERIFY(ReadFile(files.key) == key);
    QVERIFY(ReadFile(files.input) == files.plain);

    const ChildResult next = RunWindowChild("encrypt", files, files.key, files.input);
    QVERIFY2(Finished(next) && BoxesOf(next).isEmpty(), next.Describe().c_str());
    QVERIFY(!fs::exists(parked));
    QVERIFY(ReadFile(files.backup) != std::optional(Earlier)); // the killed run's output
}

void WindowFaults::unprivileged_data() {
    QTest::addColumn<QString>("denied");
    QTest::newRow("the input cannot be read") << "input";
    QTest::newRow("the key cannot be read") << "key";
    QTest::newRow("the output's folder cannot be written") << "output folder";
}

// As an ordinary user, since root passes every permission check: the command shows
// its failure box, and an existing output that cannot be moved to its backup name
// is not overwritten.
void WindowFaults::unprivileged() {
    QFETCH(QString, denied);
    const auto user = UnprivilegedUser();
    if (!user)
        QSKIP(::geteuid() == 0 ? "no user nobody to switch to"
                               : "not root: cannot switch to another user");
    Files files(1000, false, "");
    const std::string outputFolder = files.folder.Path("out");
    fs::create_directory(outputFolder);
    files.output = outputFolder + "/out.txt";
    WriteFile(files.output, Earlier);
    const std::string runtime = files.folder.Path("runtime");
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    GiveTo(files.folder.Root(), user->first, user->second);
    if (denied == QLatin1String("input"))
        fs::permissions(files.input, fs::perms::none);
    else if (denied == QLatin1String("key"))
        fs::permissions(files.key, fs::perms::none);
    else
        fs::permissions(outputFolder, fs::perms::owner_read | fs::perms::owner_exec);
    const FolderSnapshot before = Snapshot(files.folder.Root());

    ChildOptions options;
    options.user = user;
    options.environment = {"HOME=" + files.folder.Root(), "XDG_RUNTIME_DIR=" + runtime};
    const ChildResult result = RunWindowChild("encrypt", files, files.key, files.input, options);
    if (result.exited && (result.exitCode == 126 || result.exitCode == 127))
        QSKIP("the window cannot be started as nobody from this build folder");

    QVERIFY2(Finished(result), result.Describe().c_str());
    QCOMPARE(BoxesOf(result), QStringList{EncryptFailed});
    FolderSnapshot expected = before;
    if (denied != QLatin1String("output folder")) {
        // The output was made before the failure; the earlier one is at its backup name.
        expected["out/out.txt"] = "7 ";
        expected["out/out.BAK"] = Earlier;
    }
    FolderSnapshot after = Snapshot(files.folder.Root());
    std::erase_if(after, [](const auto& entry) {
        return entry.first.starts_with("runtime") || entry.first.starts_with(".");
    });
    std::erase_if(expected, [](const auto& entry) {
        return entry.first.starts_with("runtime") || entry.first.starts_with(".");
    });
    QCOMPARE(after, expected);
}

ZANDREL_TEST_MAIN(WindowFaults)
#include "WindowFaultsTest.moc"
