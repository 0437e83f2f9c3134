/*
 * Writes and reads the fixtures of the command tests and makes keys and cipher texts by calling
 * the engine directly, without the window. Expected results therefore come from the same engine
 * calls for every test, and the byte-level helpers build on each other: key files go through
 * WriteBytes, snapshots through ReadBytes. Workspace moves the whole process into its folder, so
 * one should be in use at a time.
 */
#include "tests/commands/CommandFiles.h"

#include "engine/Cipher.h"
#include "keyfile/KeyFileStore.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

// A file that cannot be opened gives a marker instead of an empty array, which keeps "missing" and
// "empty" apart in comparisons.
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

// The length comes first as four bytes, lowest byte first: ten key bytes give 0A 00 00 00 and then
// the key.
void WriteKeyFile(const QString& path, const QByteArray& keyBytes) {
    const auto length = static_cast<quint32>(keyBytes.size());
    QByteArray file;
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
    // The header and the encoding must get the same start offset, or the text would announce a
    // start that its numbers do not follow.
    WriteCipherHeader(sink, startOffset);
    EncodeBytes(*key,
                {reinterpret_cast<const std::uint8_t*>(input.constData()),
                 static_cast<std::size_t>(input.size())},
                startOffset, sink, progress);
    return sink.text;
}

QByteArray SampleBytes(int size) {
    QByteArray bytes(size, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated. Sizes below
    // 256 hold only the first values.
    QRandomGenerator random(20240607);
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
        const QString name = base.relativeFilePath(path);
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be recorded as a folder.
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
    for (const QByteArray& token : cipherText.split(' ')) {
        // The blank after the last number leaves an empty piece at the end: "0 5 " splits into
        // "0", "5" and "".
        if (!token.isEmpty())
            numbers.append(token.toLongLong());
    }
    return numbers;
}

Workspace::Workspace() {
    if (!dir_.isValid())
        qFatal("no temporary folder");
    QDir::setCurrent(dir_.path());
}

CommandTest::CommandTest() {
    // The folder is a member, so it exists before this body runs and lasts as long as the test
    // object.
    SetProgramDirectoryOverride(programDir_.path());
}
