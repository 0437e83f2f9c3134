#include "app/OutputTransaction.h"

#include "app/CommandError.h"
#include "platform/FileUtils.h"

#include <QFileInfo>

OutputTransaction::OutputTransaction(const QString& path, QStringList keep)
    : path_(QFileInfo(path).absoluteFilePath()), keep_(std::move(keep)) {}

OutputTransaction::~OutputTransaction() {
    if (!ended_)
        PutFolderBack();
}

std::function<void()>& OutputTransaction::AfterBackupHook() {
    static std::function<void()> hook;
    return hook;
}

void OutputTransaction::Begin() {
    if (!MoveToBackup(path_, keep_, olderBackup_, earlierOutput_))
        throw CommandError("the output file cannot be moved to its backup name",
                           CommandError::Cause::OutputNotMoved);
    ended_ = false;
    if (const auto& hook = AfterBackupHook())
        hook();
    try {
        output_.Create(path_);
    } catch (const CommandError& error) {
        // Created new or not at all: whatever holds the name now was not ours to open.
        const QFileInfo entry(path_);
        const auto& system = error.SystemError();
        const bool taken = (system && system->Kind() == zsys::ErrorKind::AlreadyExists) ||
                           entry.exists() || entry.isSymLink();
        PutFolderBack();
        if (taken)
            throw CommandError("the output's name is taken", CommandError::Cause::OutputNameTaken);
        throw;
    }
    outputIsOurs_ = true;
}

void OutputTransaction::NoteWhetherTheOutputIsOurs() {
    if (output_.IsOpen())
        outputIsOurs_ = output_.IsAt(path_);
}

void OutputTransaction::CloseOutput() {
    NoteWhetherTheOutputIsOurs();
    output_.CloseQuietly();
}

void OutputTransaction::Commit() {
    NoteWhetherTheOutputIsOurs();
    output_.Close(); // a failing close leaves the end to Fail
    ended_ = true;
    olderBackup_.Discard();
}

bool OutputTransaction::Cancel() {
    return PutFolderBack();
}

void OutputTransaction::Fail() {
    CloseOutput();
    if (!output_.HasWritten()) {
        PutFolderBack();
        return;
    }
    // The earlier output keeps its backup name, so the older backup has had its day.
    ended_ = true;
    olderBackup_.Discard();
}

bool OutputTransaction::PutFolderBack() {
    ended_ = true;
    CloseOutput();
    bool back = true;
    if (outputIsOurs_ && !DeleteFile(path_))
        back = false;
    outputIsOurs_ = false;
    if (!earlierOutput_.isEmpty()) {
        // A link planted at the name meanwhile is dropped, never followed, so the
        // earlier output gets its name back. Anything else there is left alone: the
        // earlier output then keeps its backup name, and the older backup, which
        // cannot have its name back either, stays parked.
        const bool moved = RenameFile(earlierOutput_, path_) ||
                           (QFileInfo(path_).isSymLink() && DeleteFile(path_) &&
                            RenameFile(earlierOutput_, path_));
        if (moved)
            earlierOutput_.clear();
        else
            back = false;
    }
    // Put back even when the earlier output could not be: its name may be free.
    return olderBackup_.PutBack() && back;
}
