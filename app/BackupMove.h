#pragma once
#include <QString>
#include <QStringList>

// An older backup that an encryption or a decryption has moved out of the way, kept
// until the run's outcome is known. It lies in its own folder under a hidden name of
// this program's (ParkedNameOf), held open with an exclusive lock for as long as the
// run lasts. A cancel puts it back; any other end deletes it, as the new backup has
// replaced it. A run that was killed cannot do either: its lock goes with it, and
// the next run that needs the name recognises the unlocked leftover and deletes it,
// as a run that did not end by a cancel would have done.
class ParkedBackup {
public:
    ParkedBackup() = default;
    ~ParkedBackup(); // Discard, unless PutBack or Discard already ran
    ParkedBackup(const ParkedBackup&) = delete;
    ParkedBackup& operator=(const ParkedBackup&) = delete;

    // Moves the file at `backup` to its parked name and locks it there. False (nothing
    // moved) when the file is read-only (an older backup meant to be kept), when
    // another run holds the parked name, or when the move fails.
    bool Park(const QString& backup);
    bool IsParked() const { return !parked_.isEmpty(); }
    // Moves it back to the backup name, which must be free again. False when it could
    // not; it then stays parked, unlocked, until the next run that needs the name.
    bool PutBack();
    void Discard();

private:
    void Unlock();

    QString backup_; // absolute paths: the current directory may change meanwhile
    QString parked_;
    int lock_ = -1;
};

// The hidden name in the same folder under which an older backup waits for the
// outcome of a run: ".NAME.zandrel-parked", or, where that would be longer than a
// file name may be, ".zandrel-parked-" and a digest of the name.
QString ParkedNameOf(const QString& backup);

// Makes room for a new file at `path`: an existing file there (or a symbolic link to
// one, which is moved itself, never followed) is moved to its backup name (BackupName) in the
// current directory. Returns true when `path` is free to be written: there was no
// file, or it was moved. Returns false when the file is still there, and the caller
// must then write nothing: the backup name is taken or too long, the current
// directory refuses, the file is held by a running operation, or the backup name is
// `path` itself or one of `keep` (files the command still needs, which replacing an
// "older backup" would destroy).
// This form keeps an older backup: its name being taken means no backup can be made
// (the create command). `movedTo` as below.
bool MoveToBackup(const QString& path, const QStringList& keep, QString* movedTo = nullptr);
// This form moves an older backup at the backup name into `parked` first, and fails
// when that cannot be parked (the encrypt and decrypt commands). When the file was
// moved, `movedTo` receives the backup's absolute path: the current directory may
// change before a cancelled command moves it back.
bool MoveToBackup(const QString& path, const QStringList& keep, ParkedBackup& parked,
                  QString& movedTo);
