#include "app/BackupMove.h"

#include "platform/FileUtils.h"
#include "rules/BackupName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr qsizetype LongestFileName = 255; // bytes, as the file systems count them

const QString ParkedSuffix = QStringLiteral(".zandrel-parked");

// What DeleteFile refuses: a read-only older backup is kept by the commands, so it
// is not parked either.
bool IsReadOnly(const QFileInfo& file) {
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return file.isFile() && !file.isSymLink() && !(file.permissions() & anyWrite);
}

// A parked file whose lock nobody holds was left by a run that ended without
// deciding its fate (killed, or its folder changed under it): that run did not end
// by a cancel, so the older backup goes, as it would have then.
bool ClearLeftover(const QString& parked) {
    const int probe = FileOpen(parked, fmOpenRead | fmShareExclusive);
    if (probe == INVALID_FILE_HANDLE)
        return false; // a running run holds it
    FileClose(probe);
    return DeleteFile(parked);
}

} // namespace

QString ParkedNameOf(const QString& backup) {
    const QFileInfo file(backup);
    QString name = QLatin1Char('.') + file.fileName() + ParkedSuffix;
    if (FileSystemPath(name).size() > LongestFileName) {
        const QByteArray digest =
            QCryptographicHash::hash(FileSystemPath(file.fileName()), QCryptographicHash::Sha256);
        name = ParkedSuffix + QLatin1Char('-') + QString::fromLatin1(digest.toHex().left(32));
    }
    return file.dir().filePath(name);
}

ParkedBackup::~ParkedBackup() {
    Discard();
}

bool ParkedBackup::Park(const QString& backup) {
    const QFileInfo file(backup);
    if (IsReadOnly(file))
        return false;
    const QString parked = ParkedNameOf(file.absoluteFilePath());
    if (FileExists(parked) && !ClearLeftover(parked))
        return false;
    if (!RenameFile(file.absoluteFilePath(), parked))
        return false;
    backup_ = file.absoluteFilePath();
    parked_ = parked;
    // Held as a running operation holds its files: no other command moves or deletes
    // it, and another run can tell it from a leftover.
    lock_ = FileOpen(parked_, fmOpenRead | fmShareExclusive);
    return true;
}

void ParkedBackup::Unlock() {
    if (lock_ != INVALID_FILE_HANDLE)
        FileClose(lock_);
    lock_ = INVALID_FILE_HANDLE;
}

bool ParkedBackup::PutBack() {
    if (!IsParked())
        return true;
    Unlock();
    const bool back = RenameFile(parked_, backup_);
    parked_.clear();
    return back;
}

void ParkedBackup::Discard() {
    if (!IsParked())
        return;
    Unlock();
    DeleteFile(parked_);
    parked_.clear();
}

namespace {

// `parked` is null for the form that keeps an older backup.
bool MoveAside(const QString& path, const QStringList& keep, ParkedBackup* parked,
               QString* movedTo) {
    if (!FileExists(path))
        return true;
    const QString backup = FromFileSystemPath(
        QByteArray::fromStdString(BackupName(FileSystemPath(path).toStdString())));

    if (SameFile(backup, path))
        return false;
    for (const QString& needed : keep) {
        if (SameFile(backup, needed))
            return false;
    }
    if (parked && FileExists(backup) && !parked->Park(backup))
        return false;
    // The rename never replaces an existing entry, so a name that is still taken (by
    // a kept older backup, a folder, anything) makes it fail.
    const QString absoluteBackup = QFileInfo(backup).absoluteFilePath();
    if (!RenameFile(path, backup)) {
        if (parked)
            parked->PutBack();
        return false;
    }
    if (movedTo)
        *movedTo = absoluteBackup;
    return true;
}

} // namespace

bool MoveToBackup(const QString& path, const QStringList& keep, QString* movedTo) {
    return MoveAside(path, keep, nullptr, movedTo);
}

bool MoveToBackup(const QString& path, const QStringList& keep, ParkedBackup& parked,
                  QString& movedTo) {
    return MoveAside(path, keep, &parked, &movedTo);
}
