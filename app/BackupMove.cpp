#include "app/BackupMove.h"

#include "names/BackupName.h"
#include "platform/FileUtils.h"

#include <QFile>
#include <QFileInfo>

bool MoveToBackup(const QString& path, OlderBackup older, std::initializer_list<QString> keep,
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
    if (older == OlderBackup::Replace && FileExists(backup) && !DeleteFile(backup))
        return false;
    // The rename never replaces an existing entry, so a name that is still taken (by
    // a kept older backup, a folder, anything) makes it fail.
    const QString absoluteBackup = QFileInfo(backup).absoluteFilePath();
    if (!RenameFile(path, backup))
        return false;
    if (movedTo)
        *movedTo = absoluteBackup;
    return true;
}
