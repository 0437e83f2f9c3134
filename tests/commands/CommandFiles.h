#pragma once
// The files the command tests work on: a private folder, fixtures written and read
// back, keys and cipher texts made by the engine. The window itself is driven
// through WindowFixture.
#include "tests/support/WindowFixture.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
// A key file of exactly these key bytes.
void WriteKeyFile(const QString& path, const QByteArray& keyBytes);
// A full-size key file from the engine.
void WriteFullKeyFile(const QString& path);
// The cipher text of `input` under the key file `keyPath`, made by the engine.
QByteArray CipherTextOf(const QString& keyPath, const QByteArray& input, int startOffset);
// Bytes that exercise every value: all 256, then a pseudo-random tail.
QByteArray SampleBytes(int size);

// Every entry below `root` (links not followed) with its content, or "<dir>" and
// "<link>" marks: a before/after comparison shows anything touched.
QMap<QString, QByteArray> Snapshot(const QString& root);

// The numbers of a cipher text, in order.
QList<long long> NumbersOf(const QByteArray& cipherText);

// Test bodies create their files under one temporary folder and work in it.
class Workspace {
public:
    Workspace();
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// The base of the command tests: the program's own folder is an empty one of the
// test's, so no companion program or readme beside the test binary is found.
class CommandTest : public QObject {
public:
    CommandTest();

private:
    QTemporaryDir programDir_;
};
