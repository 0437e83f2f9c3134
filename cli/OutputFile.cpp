#include "OutputFile.h"
#include "CliError.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void RefuseProtected(const std::string& name, const struct stat& status,
                     std::span<const ProtectedFile> protectedFiles) {
    for (const ProtectedFile& file : protectedFiles) {
        if (file.identity == FileIdentity::Of(status)) {
            throw CliError(name, "is " + std::string(file.role) + "; choose another output");
        }
    }
}

} // namespace

OutputFile::OutputFile(const std::string& path, bool mayReplace,
                       std::span<const ProtectedFile> protectedFiles)
    : name_(OutputName(path)) {
    struct stat status;
    if (path == "-") {
        if (::fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
            RefuseProtected(name_, status, protectedFiles);
        }
        sink_.emplace(STDOUT_FILENO, name_);
        return;
    }
    if (::stat(path.c_str(), &status) == 0) {
        RefuseProtected(name_, status, protectedFiles);
        if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
            // A device or a named pipe cannot be replaced, only written to.
            directFd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (directFd_ < 0) {
                throw SystemError(name_, errno);
            }
            sink_.emplace(directFd_, name_);
            return;
        }
    }
    staged_.emplace(path, name_, mayReplace, std::nullopt);
    sink_.emplace(staged_->Fd(), name_);
}

OutputFile::~OutputFile() {
    if (directFd_ >= 0) {
        ::close(directFd_);
    }
}

void OutputFile::Commit() {
    sink_->Flush();
    if (staged_) {
        // Replacing a file: make sure the new content is on disk before the old
        // one is gone.
        staged_->Commit(staged_->ReplacesExistingFile());
    } else if (directFd_ >= 0) {
        int fd = directFd_;
        directFd_ = -1;
        if (::close(fd) != 0) {
            throw SystemError(name_, errno);
        }
    }
}
