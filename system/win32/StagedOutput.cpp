#include "system/StagedOutput.h"
#include "system/Paths.h"
#include "system/Signals.h"
#include "system/TemporaryName.h"
#include "system/win32/Handles.h"
#include "system/win32/PrivateAccess.h"
#include "system/win32/Text.h"
#include "system/win32/Win32Error.h"

// The new file is written as ".NAME.zandrel-tmp.XXXXXX" beside the target and is
// marked for deletion from its creation on: should the process end before Commit in
// any way, even by TerminateProcess, the system removes it as the last handle goes.
// Commit lifts the mark, closes the file and moves it into place; only in that short
// step a hard kill could leave it behind, and a console control event still removes
// it then.

namespace zsys {

namespace {

// Marks or unmarks an open file for deletion when its last handle closes. False
// where the file system does not let us.
bool MarkForDeletion(HANDLE file, bool deleteIt) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteIt ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

} // namespace

StagedOutput::StagedOutput(const std::string& target, std::string displayName, bool mayReplace,
                           std::optional<unsigned> permissions)
    : target_(target), displayName_(std::move(displayName)), mayReplace_(mayReplace),
      permissions_(permissions) {
    if (const std::optional<EntryStatus> status = StatusOf(target_)) {
        if (status->kind == FileKind::Directory)
            throw SystemError(ErrorKind::IsDirectory, displayName_, "is a directory");
        if (status->kind != FileKind::Regular)
            throw SystemError(ErrorKind::NotRegular, displayName_, "is not a regular file");
        if (!mayReplace_)
            throw SystemError(ErrorKind::AlreadyExists, displayName_, "already exists");
        existed_ = true;
    }
    folder_ = FolderOf(target_);
    std::string name = LastComponent(target_);
    if (name.size() > LongestNameInTemporaryName)
        name.resize(LongestNameInTemporaryName);
    base_ = (folder_ == "." ? std::string() : folder_ + "\\") + "." + name + ".";
    CreateNamed();
}

void StagedOutput::Fail(int error) const {
    win32::Raise(static_cast<unsigned long>(error), displayName_);
}

void StagedOutput::CreateNamed() {
    std::unique_ptr<win32::PrivateAccess> privateAccess =
        permissions_ ? win32::PrivateAccess::For(*permissions_) : nullptr;
    for (int attempt = 0; temporaryPath_.empty(); ++attempt) {
        const std::string name = base_ + TemporaryMark + RandomNameSuffix();
        DWORD error = 0;
        // A control event between the creation and the watch would leave the file.
        WithSignalsHeld([&] {
            // DELETE, and sharing deletion, so that the mark can be set and lifted and
            // a control handler can remove the file while it is open.
            HANDLE handle = ::CreateFileW(win32::Widen(name).c_str(),
                                          GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                          privateAccess ? privateAccess->Attributes() : nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                error = ::GetLastError();
                return;
            }
            file_ = File::Adopt(win32::ToNative(handle), displayName_);
            temporaryPath_ = name;
            WatchTemporaryFile(temporaryPath_);
        });
        if (error != 0 && (error != ERROR_FILE_EXISTS || attempt == 100))
            Fail(static_cast<int>(error));
    }
    // Marked, the file is as good as unnamed: nothing of it can outlive the process.
    // Where the file system refuses, the destructor and the control handler remove it.
    unnamed_ = MarkForDeletion(win32::ToHandle(file_.Handle()), true);
}

StagedOutput::~StagedOutput() {
    file_ = File();
    if (!committed_ && !temporaryPath_.empty()) {
        ForgetTemporaryFile();
        ::DeleteFileW(win32::Widen(temporaryPath_).c_str()); // gone already if it was marked
    }
}

void StagedOutput::Commit(bool sync) {
    if (sync)
        file_.Sync();
    if (unnamed_ && !MarkForDeletion(win32::ToHandle(file_.Handle()), false))
        win32::RaiseLast(displayName_);
    file_.Close();
    MoveIntoPlace();
    committed_ = true;
    ForgetTemporaryFile();
}

// A file that appeared at the target meanwhile survives without leave to replace:
// the move itself refuses to replace then.
void StagedOutput::MoveIntoPlace() {
    const DWORD flags = (mayReplace_ ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH;
    if (::MoveFileExW(win32::Widen(temporaryPath_).c_str(), win32::Widen(target_).c_str(), flags))
        return;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        throw SystemError(ErrorKind::AlreadyExists, displayName_, "already exists");
    Fail(static_cast<int>(error));
}

} // namespace zsys
