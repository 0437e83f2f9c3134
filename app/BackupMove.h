#pragma once
#include <QString>
#include <initializer_list>

// What to do with an older file that already has the backup name.
enum class OlderBackup {
    Keep,    // the create command: a taken name means no backup can be made
    Replace, // the encrypt and decrypt commands: the older backup is deleted first
};

// Makes room for a new file at `path`: an existing file there is moved to its backup
// name (BackupName) in the current directory. Returns true when `path` is free to be
// written: there was no file, or it was moved. Returns false when the file is still
// there, and the caller must then write nothing: the older backup cannot be deleted,
// the name is taken or too long, the current directory refuses, the file is held by
// a running operation, or the backup name is `path` itself or one of `keep` (files the
// command still needs, which deleting an "older backup" would destroy).
// When the file was moved and `movedTo` is given, it receives the backup's absolute
// path: the current directory may change before a cancelled command moves it back.
bool MoveToBackup(const QString& path, OlderBackup older, std::initializer_list<QString> keep,
                  QString* movedTo = nullptr);
