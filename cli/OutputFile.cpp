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
        sink_.emplace(stream_);
        return;
    }
    if (const std::optional<zsys::EntryStatus> status = zsys::StatusOf(path)) {
        RefuseProtected(name_, status->identity, protectedFiles);
        if (status->kind != zsys::FileKind::Directory && status->kind != zsys::FileKind::Regular) {
            // A device or a named pipe cannot be replaced, only written to.
            stream_ = zsys::File::Open(path, zsys::Access::Write, zsys::Lock::None);
            sink_.emplace(stream_);
            return;
        }
    }
    staged_.emplace(path, name_, mayReplace, std::nullopt);
    sink_.emplace(staged_->Output());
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
