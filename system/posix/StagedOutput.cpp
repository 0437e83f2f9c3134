#include "system/StagedOutput.h"
#include "system/Paths.h"
#include "system/Signals.h"
#include "system/TemporaryName.h"
#include "system/posix/Errno.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zsys {

namespace {

std::string ResolveLink(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path; // a dangling link is replaced by the new file
    return resolved;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

StagedOutput::StagedOutput(const std::string& target, std::string displayName, bool mayReplace,
                           std::optional<unsigned> permissions)
    : target_(ResolveLink(target)), displayName_(std::move(displayName)), mayReplace_(mayReplace),
      permissions_(permissions) {
    IgnoreFileSizeSignal();
    struct stat status {};
    if (::stat(target_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            throw SystemError(ErrorKind::IsDirectory, displayName_, "is a directory");
        if (!S_ISREG(status.st_mode))
            throw SystemError(ErrorKind::NotRegular, displayName_, "is not a regular file");
        if (!mayReplace_)
            throw SystemError(ErrorKind::AlreadyExists, displayName_, "already exists");
        existed_ = true;
        oldMode_ = status.st_mode & 07777;
        oldOwner_ = status.st_uid;
        oldGroup_ = status.st_gid;
    }
    folder_ = FolderOf(target_);
    std::string name = LastComponent(target_);
    if (name.size() > LongestNameInTemporaryName)
        name.resize(LongestNameInTemporaryName);
    base_ = folder_ + "/." + name + ".";
    if (!CreateUnnamed())
        CreateNamed();
}

void StagedOutput::Fail(int error) const {
    posix::Raise(error, displayName_);
}

// An unnamed file in the target's folder, on its file system, linked in on Commit
// through its /proc/self/fd entry. False where the file system or the kernel has no
// O_TMPFILE, or /proc is not there to link it by. Any other failure (a folder we may
// not write, a full disk) falls back as well: the named file then meets it too and
// reports it in the usual words.
bool StagedOutput::CreateUnnamed() {
    const int fd = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    struct stat opened {
    }, linked{};
    if (::fstat(fd, &opened) != 0 || ::stat(link.c_str(), &linked) != 0 ||
        opened.st_dev != linked.st_dev || opened.st_ino != linked.st_ino) {
        ::close(fd);
        return false;
    }
    file_ = File::Adopt(fd, displayName_);
    unnamed_ = true;
    return true;
}

void StagedOutput::CreateNamed() {
    std::string pattern = base_ + TemporaryMark + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0)
        Fail(errno);
    file_ = File::Adopt(fd, displayName_);
    temporaryPath_ = buffer.data();
    WatchTemporaryFile(temporaryPath_);
}

StagedOutput::~StagedOutput() {
    file_ = File();
    if (!committed_ && !temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        ForgetTemporaryFile();
    }
}

void StagedOutput::Commit(bool sync) {
    const unsigned mode = permissions_ ? *permissions_
                          : existed_   ? oldMode_
                                       : (0666 & ~CurrentUmask());
    const int fd = static_cast<int>(file_.Handle());
    if (existed_ && !permissions_) {
        // Keeps the owner of a replaced file where we may (as its owner or root).
        [[maybe_unused]] const int ignored =
            ::fchown(fd, static_cast<uid_t>(oldOwner_), static_cast<gid_t>(oldGroup_));
    }
    file_.SetPermissions(mode);
    if (sync)
        file_.Sync();
    if (unnamed_) {
        LinkIntoPlace(); // the file must stay open until it has a name
        // On the local file systems that have O_TMPFILE a close reports nothing the
        // fchmod and fsync did not; the file is in place already in any case.
        file_ = File();
    } else {
        file_.Close();
        MoveIntoPlace();
    }
    committed_ = true;
    ForgetTemporaryFile();
    if (sync)
        SyncFolder(folder_);
}

void StagedOutput::LinkIntoPlace() {
    const std::string from = "/proc/self/fd/" + std::to_string(file_.Handle());
    // Where no file is to be replaced, the new one gets its name in one step, which
    // refuses a file that appeared there meanwhile.
    if (!existed_) {
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return;
        if (errno != EEXIST)
            Fail(errno);
        if (!mayReplace_)
            throw SystemError(ErrorKind::AlreadyExists, displayName_, "already exists");
    }
    // Replacing a file: a temporary name first, then one rename over the old file,
    // so that the target's name never goes missing.
    for (int attempt = 0;; ++attempt) {
        const std::string name = base_ + TemporaryMark + RandomNameSuffix();
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporaryPath_ = name;
            WatchTemporaryFile(temporaryPath_);
            break;
        }
        if (errno != EEXIST || attempt == 100)
            Fail(errno);
    }
    if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0)
        Fail(errno); // the destructor removes the link
}

void StagedOutput::MoveIntoPlace() {
    const char* from = temporaryPath_.c_str();
    const char* to = target_.c_str();
    if (mayReplace_) {
        if (::rename(from, to) != 0)
            Fail(errno);
        return;
    }
    // Without leave to replace, a file that appeared at the target meanwhile must
    // survive too: the move itself refuses to replace.
    try {
        RenameNoReplace(temporaryPath_, target_);
        return;
    } catch (const SystemError& error) {
        if (error.Kind() == ErrorKind::AlreadyExists)
            throw SystemError(ErrorKind::AlreadyExists, displayName_, "already exists");
        if (error.Kind() != ErrorKind::Other && error.Kind() != ErrorKind::AccessDenied)
            throw SystemError(error.Kind(), displayName_, error.Reason());
    }
    // Nor hard links (FAT and the like): check, then rename.
    if (::access(to, F_OK) == 0)
        throw SystemError(ErrorKind::AlreadyExists, displayName_, "already exists");
    if (::rename(from, to) != 0)
        Fail(errno);
}

} // namespace zsys
