#include "cli/InputData.h"
#include "cli/CliError.h"
#include "system/Paths.h"

namespace {

zsys::SystemError DeviceRefused(const std::string& path) {
    return zsys::SystemError(zsys::ErrorKind::IsDevice, path, "is a device");
}

} // namespace

InputData::InputData(const std::string& path) : name_(InputName(path)), named_(path != "-") {
    // Whatever standard input is, the user chose it: a terminal, /dev/null, ...
    if (path == "-") {
        file_ = zsys::File::StandardInput(name_);
        Check();
        return;
    }
    // A device is refused before it is opened: opening one may have effects of its
    // own (a tape drive rewinds), and reading it may never end.
    const std::optional<zsys::EntryStatus> status = zsys::StatusOf(path);
    if (status && status->kind == zsys::FileKind::Device)
        throw DeviceRefused(path);
    // Opening a FIFO waits for its writer; the key and the output are checked first.
    // Its identity is known now, so that the same FIFO as the output is refused
    // before the wait.
    if (status && status->kind == zsys::FileKind::Fifo) {
        fifoToOpen_ = path;
        identity_ = status->identity;
        return;
    }
    file_ = zsys::File::Open(path, zsys::Access::Read, zsys::Lock::Shared);
    Check();
}

void InputData::Check() {
    const zsys::FileKind kind = file_.Kind();
    if (kind == zsys::FileKind::Directory)
        throw zsys::SystemError(zsys::ErrorKind::IsDirectory, name_, "is a directory");
    if (kind == zsys::FileKind::Device && named_)
        throw DeviceRefused(name_);
    regular_ = kind == zsys::FileKind::Regular;
    if (regular_)
        identity_ = file_.Identity();
}

void InputData::Start() {
    if (fifoToOpen_) {
        // A writer that has come and gone cannot be told from none by a read that
        // finds nothing; an open that waits for one can, as cat does. Until then
        // the program waits, and Ctrl-C ends it.
        file_ = zsys::File::OpenPipeForReading(*fifoToOpen_, zsys::Lock::Shared);
        fifoToOpen_.reset();
        Check();
    }
    // The size as reading starts; standard input may have been read from already,
    // and then the rest of it counts.
    source_.emplace(file_, regular_ ? BytesLeftIn(file_) : std::nullopt);
}
