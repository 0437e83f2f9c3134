#pragma once
// Driving the real main window as a user would: fields filled through their real
// file dialogs, buttons clicked with the mouse, boxes answered through the box
// handler and recorded.
#include "Unit1.h"
#include "platform/MessageBox.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QPushButton;

// Every box the program asks for while it lives, answered with OK.
class RecordedBoxes {
public:
    RecordedBoxes();
    ~RecordedBoxes();
    QList<MessageBoxRequest> list;
    QStringList Texts() const;
    // Runs while each box is up, to see the state the user sees then.
    std::function<void()> whileShown;
};

// A fresh main window, shown on the offscreen screen; deleted with the object.
class TestWindow {
public:
    TestWindow();
    ~TestWindow();
    TVuvirOvuzM* operator->() const { return window_; }
    TVuvirOvuzM& operator*() const { return *window_; }

    // Double-clicks the field; its dialog, once on screen, is given `path` and OK.
    // Fails the test when no dialog came up.
    void Choose(TLabeledEdit* field, const QString& path);
    void ChooseAll(const QString& key, const QString& input, const QString& output);
    // Clicks the create button and saves in its dialog at `path`, or cancels it when
    // `path` is empty.
    void CreateKey(const QString& path);
    void Click(QPushButton* button);
    void Encrypt();
    void Decrypt();

private:
    TVuvirOvuzM* window_;
};

// The next file dialog gets `path` typed into it and OK; an empty path cancels it.
// Returns a counter of dialogs answered.
std::shared_ptr<int> AnswerNextDialog(const QString& path);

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
