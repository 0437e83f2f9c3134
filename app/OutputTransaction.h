#pragma once
#include "app/BackupMove.h"
#include "app/FileOutputSink.h"

#include <QString>
#include <QStringList>
#include <functional>

// The life of one encryption's or decryption's output file, from the backup of the
// earlier output to the outcome. Each way it ends leaves the folder in a known state:
//   Commit  the new output under the name, the earlier output under its backup
//           name, the older backup that held that name gone.
//   Cancel  everything as before the run: no new output, the earlier output under
//           the name, the older backup under its own.
//   Fail    before a byte reached the new output, as Cancel; after, the new output
//           keeps what it got and the rest is as after Commit.
// An entry that appears at the output's name while the run makes room for it (a
// link planted by another user of the folder) is never opened: the output is
// created new, and that run fails.
class OutputTransaction {
public:
    // `keep`: files the run still needs (the input, the key), which the older
    // backup must not be.
    OutputTransaction(const QString& path, QStringList keep);
    // One left unended, by an error that leaves the command (the start number's
    // conversion error), is taken back as by Cancel.
    ~OutputTransaction();
    OutputTransaction(const OutputTransaction&) = delete;
    OutputTransaction& operator=(const OutputTransaction&) = delete;

    // Parks the older backup, moves the earlier output to its backup name and creates
    // the new output. Raises CommandError when any of it fails, with the folder
    // put back as far as it can be.
    void Begin();
    FileOutputSink& Output() { return output_; }
    // Completes the output. Raises CommandError when its close fails; Fail then.
    void Commit();
    // False when the folder could not be put back as it was.
    bool Cancel();
    void Fail();

    // For tests: runs between the move of the earlier output to its backup name and
    // the creation of the new one. Empty in the program.
    static std::function<void()>& AfterBackupHook();

private:
    bool PutFolderBack();
    void NoteWhetherTheOutputIsOurs();
    void CloseOutput();

    QString path_; // absolute: a dialog during the run may move the current directory
    QStringList keep_;
    ParkedBackup olderBackup_;
    QString earlierOutput_; // the backup name the earlier output now has; empty if none
    FileOutputSink output_;
    bool outputIsOurs_ = false; // the entry at path_ is the file we created
    bool ended_ = true;
};
