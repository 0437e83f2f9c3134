#include "cli/OutputFile.h"
#include "cli/CliError.h"
#include "system/Paths.h"

namespace {

void RefuseProtected(const std::string& name, const zsys::FileIdentity& identity,
                     std::span<const ProtectedFile> protectedFiles) {
    for (const ProtectedFile& file : protectedFiles)
        if (file.identity == identity)
            throw CliError(name, "is " + std::string(file.role) + "; choose another output");
}

} // namespace

OutputFile::OutputFile(const std::string& path, bool mayReplace,
                       std::span<const ProtectedFile> protectedFiles)
    : name_(OutputName(path)) {
    if (path == "-") {
        stream_ = zsys::File::StandardOutput(name_);
        if (stream_.Kind() == zsys::FileKind::Regular)
            RefuseProtected(name_, stream_.Identity(), protectedFiles);
        // Standard output may have been opened to append, where a write at an
        // offset lands at the end: it is written in turn.
        sink_.emplace(stream_, false);
        return;
    }
    if (const std::optional<zsys::EntryStatus> status = zsys::StatusOf(path)) {
        RefuseProtected(name_, status->identity, protectedFiles);
        if (status->kind != zsys::FileKind::Directory && status->kind != zsys::FileKind::Regular) {
            OpenStream(path, status->kind, mayReplace);
            return;
        }
    }
    staged_.emplace(path, name_, mayReplace, std::nullopt);
    sink_.emplace(staged_->Output(), true);
}

// A device or a named pipe cannot be replaced, only written to. A device (/dev/null,
// a terminal) is what the user names on purpose; a named pipe may have been planted
// by another user to read what was meant for a file, so it takes --force.
void OutputFile::OpenStream(const std::string& path, zsys::FileKind kind, bool mayReplace) {
    if (kind != zsys::FileKind::Device && !mayReplace)
        throw CliError(name_, "already exists and is not a regular file; give --force to write "
                              "into it, or write to - with a redirection");
    stream_ = zsys::File::Open(path, zsys::Access::Write, zsys::Lock::None);
    // The open follows whatever is at the name now: a regular file swapped in since
    // the look would be written into without its staging, so it is refused.
    if (stream_.Kind() != kind)
        throw CliError(name_, "changed while it was opened; nothing was written");
    sink_.emplace(stream_, false);
}

OutputFile::~OutputFile() {
    if (committed_ || staged_)
        return;
    try {
        sink_->Flush(); // as much as still reaches the stream
    } catch (...) {
    }
}

void OutputFile::Commit() {
    committed_ = true;
    sink_->Flush();
    if (staged_)
        // Replacing a file: make sure the new content is on disk before the old
        // one is gone.
        staged_->Commit(staged_->ReplacesExistingFile());
    else
        stream_.Close();
}
