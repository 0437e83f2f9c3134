/*
 * Operates a real main window with simulated mouse clicks and answers the file dialogs and message
 * boxes it raises. Both kinds of answer go through process-wide hooks: a dialog hook is set just
 * before the click that needs it and cleared right after, while the box handler stays for the life
 * of a RecordedBoxes. The remaining helpers prepare files, keys and cipher texts through the
 * engine and read results back, so that tests can compare what the window did with what was
 * expected.
 */
#include "CommandFixture.h"

#include "engine/Cipher.h"
#include "keyfile/KeyFileStore.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>

RecordedBoxes::RecordedBoxes() {
    // The handler keeps a pointer to this object, so the object must stay in place while it is
    // installed. There is one handler for the process, and the destructor clears it, so two
    // recorders should not overlap.
    SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        // Recorded before the callback runs, so whileShown already finds the current box as the
        // last entry of the list.
        list.append(request);
        if (whileShown)
            whileShown();
        return IDOK;
    });
}

RecordedBoxes::~RecordedBoxes() { SetMessageBoxHandler(nullptr); }

QStringList RecordedBoxes::Texts() const {
    QStringList texts;
    for (const MessageBoxRequest& request : list)
        texts.append(request.text);
    return texts;
}

TestWindow::TestWindow() : window_(new TVuvirOvuzM(nullptr)) {
    // Exposure is waited for because the mouse events that follow are meant for a window on
    // screen. A timeout only warns, and the test goes on.
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_))
        qWarning("the main window was not exposed");
}

TestWindow::~TestWindow() { delete window_; }

std::shared_ptr<int> AnswerNextDialog(const QString& path) {
    // Shared between the hook and the caller: the hook runs later, after this function has
    // returned, and the caller then reads the count.
    auto answered = std::make_shared<int>(0);
    SetFileDialogHook([path, answered](QFileDialog* dialog) {
        ++*answered;
        SetFileDialogHook(nullptr);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // As typed into the name box, with whatever the dialog offered replaced; then OK.
        dialog->selectFile(path);
        // QFileDialog declares accept() protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    return answered;
}

void TestWindow::Choose(TLabeledEdit* field, const QString& path) {
    // The hook must be in place before the double click, since the dialog is expected to open and
    // close within that call; the count is read straight afterwards.
    const auto answered = AnswerNextDialog(path);
    QTest::mouseDClick(field, Qt::LeftButton);
    // Clears a hook that no dialog used, which would otherwise answer a later, unrelated dialog.
    SetFileDialogHook(nullptr);
    QVERIFY2(*answered == 1, "no file dialog came up for the field");
    QCOMPARE(field->text(), path);
}

void TestWindow::ChooseAll(const QString& key, const QString& input, const QString& output) {
    Choose(window_->LabeledEdit3, key);
    Choose(window_->LabeledEdit2, input);
    Choose(window_->LabeledEdit4, output);
}

void TestWindow::CreateKey(const QString& path) {
    // An empty path cancels the dialog, and that counts as answered too, so the check below holds
    // for both uses.
    const auto answered = AnswerNextDialog(path);
    Click(window_->Button1);
    SetFileDialogHook(nullptr);
    QVERIFY2(*answered == 1, "no save dialog came up for the create button");
}

void TestWindow::Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
void TestWindow::Encrypt() { Click(window_->Button2); }
void TestWindow::Decrypt() { Click(window_->Button3); }

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

void WriteKeyFile(const QString& path, const QByteArray& keyBytes) {
    const auto length = static_cast<quint32>(keyBytes.size());
    QByteArray file;
    // Lowest byte first: a length of 300 is written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        file.append(static_cast<char>((length >> shift) & 0xFF));
    WriteBytes(path, file + keyBytes);
}

void WriteFullKeyFile(const QString& path) {
    auto key = std::make_unique<KeyBuffer>();
    GenerateKey(*key);
    SaveKeyFile(QFile::encodeName(path).toStdString(), *key);
}

namespace {
class StringSink : public OutputSink {
public:
    void Write(const void* bytes, std::size_t count) override {
        text.append(static_cast<const char*>(bytes), static_cast<qsizetype>(count));
    }
    QByteArray text;
};
} // namespace

QByteArray CipherTextOf(const QString& keyPath, const QByteArray& input, int startOffset) {
    auto key = std::make_unique<KeyBuffer>();
    LoadKeyFile(QFile::encodeName(keyPath).toStdString(), *key);
    StringSink sink;
    NullProgressSink progress;
    // Header first, then the numbers, both with the same start offset, which is the order a cipher
    // text has in a file.
    WriteCipherHeader(sink, startOffset);
    EncodeBytes(*key,
                {reinterpret_cast<const std::uint8_t*>(input.constData()),
                 static_cast<std::size_t>(input.size())},
                startOffset, sink, progress);
    return sink.text;
}

QByteArray SampleBytes(int size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator random(20240607);
    // Values 0 ... 255 come in order, then the seeded generator fills the rest with the same bytes
    // on each run.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i < 256 ? i : random.bounded(256));
    return bytes;
}

QMap<QString, QByteArray> Snapshot(const QString& root) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Names relative to the root keep the entries readable and make two snapshots of one
        // folder comparable key by key.
        const QString name = base.relativeFilePath(path);
        if (info.isSymLink())
            entries.insert(name, "<link>");
        else if (info.isDir())
            entries.insert(name, "<dir>");
        else
            entries.insert(name, ReadBytes(path));
    }
    return entries;
}

QList<long long> NumbersOf(const QByteArray& cipherText) {
    QList<long long> numbers;
    // Empty pieces, such as the one after the final blank, are dropped. A piece that is not a
    // number would count as 0, so the list keeps its length.
    for (const QByteArray& token : cipherText.split(' ')) {
        if (!token.isEmpty())
            numbers.append(token.toLongLong());
    }
    return numbers;
}

Workspace::Workspace() {
    if (!dir_.isValid())
        qFatal("no temporary folder");
    // Changes the current folder of the whole process, so relative paths resolve inside the
    // workspace.
    QDir::setCurrent(dir_.path());
}
