#include "StagedFile.h"
#include "CliError.h"
#include "TemporaryFileCleanup.h"
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kExists = "already exists (use --force to replace it)";
// Room for the dot and the random suffix within a file name's 255 bytes.
constexpr std::size_t kLongestBaseInTemporaryName = 200;

std::string ResolveLink(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return path; // a dangling link is replaced by the new file
    }
    return resolved;
}

mode_t CurrentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Six random letters and digits, as mkstemp would choose them.
std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        for (unsigned char& byte : random) {
            byte = static_cast<unsigned char>(std::rand());
        }
    }
    std::string suffix;
    for (unsigned char byte : random) {
        suffix += kLetters[byte % (sizeof kLetters - 1)];
    }
    return suffix;
}

} // namespace

StagedFile::StagedFile(const std::string& target, std::string displayName, bool mayReplace,
                       std::optional<mode_t> fixedMode)
    : target_(ResolveLink(target)), displayName_(std::move(displayName)), mayReplace_(mayReplace),
      fixedMode_(fixedMode) {
    struct stat status;
    if (::stat(target_.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            throw CliError(displayName_, "is a directory");
        }
        if (!S_ISREG(status.st_mode)) {
            throw CliError(displayName_, "is not a regular file");
        }
        if (!mayReplace_) {
            throw CliError(displayName_, kExists);
        }
        existed_ = true;
        oldMode_ = status.st_mode & 07777;
        oldOwner_ = status.st_uid;
        oldGroup_ = status.st_gid;
    }

    std::size_t slash = target_.rfind('/');
    folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : target_.substr(0, slash));
    std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (base.size() > kLongestBaseInTemporaryName) {
        base.resize(kLongestBaseInTemporaryName);
    }
    base_ = folder_ + "/." + base + ".";
    if (!CreateUnnamed()) {
        CreateNamed(base_ + "XXXXXX");
    }
}

// An unnamed file in the target's folder, on its file system, linked in on Commit
// through its /proc/self/fd entry. False where the file system or the kernel has no
// O_TMPFILE (EOPNOTSUPP, EISDIR from kernels that predate it, EINVAL, ENOSYS from
// some FUSE file systems), or /proc is not there to link it by. Any other failure
// (a folder we may not write, a full disk) falls back as well: the named temporary
// file then meets it too and reports it in the usual words.
bool StagedFile::CreateUnnamed() {
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        return false;
    }
    workingPath_ = "/proc/self/fd/" + std::to_string(fd_);
    struct stat opened, linked;
    if (::fstat(fd_, &opened) != 0 || ::stat(workingPath_.c_str(), &linked) != 0 ||
        opened.st_dev != linked.st_dev || opened.st_ino != linked.st_ino) {
        ::close(fd_);
        fd_ = -1;
        workingPath_.clear();
        return false;
    }
    unnamed_ = true;
    return true;
}

void StagedFile::CreateNamed(const std::string& pattern) {
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ < 0) {
        throw SystemError(displayName_, errno);
    }
    temporaryPath_ = buffer.data();
    workingPath_ = temporaryPath_;
    WatchTemporaryFile(temporaryPath_);
}

StagedFile::~StagedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_ && !temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        ForgetTemporaryFile();
    }
}

void StagedFile::CloseFd() {
    if (fd_ >= 0) {
        int result = ::close(fd_);
        fd_ = -1;
        if (result != 0) {
            throw SystemError(displayName_, errno);
        }
    }
}

void StagedFile::Commit(bool sync) {
    mode_t mode = fixedMode_ ? *fixedMode_ : existed_ ? oldMode_ : (0666 & ~CurrentUmask());
    if (existed_ && !fixedMode_) {
        // Keeps the owner of a replaced file where we may (as its owner or root).
        [[maybe_unused]] int ignored = ::fchown(fd_, oldOwner_, oldGroup_);
    }
    if (::fchmod(fd_, mode) != 0) {
        throw SystemError(displayName_, errno);
    }
    if (sync && ::fsync(fd_) != 0) {
        throw SystemError(displayName_, errno);
    }
    if (unnamed_) {
        LinkIntoPlace(); // the file must stay open until it has a name
        // On the local file systems that have O_TMPFILE a close reports nothing the
        // fchmod and fsync did not; the file is in place already in any case.
        ::close(fd_);
        fd_ = -1;
    } else {
        CloseFd();
        MoveIntoPlace(temporaryPath_);
    }
    committed_ = true;
    ForgetTemporaryFile();
    if (sync) {
        SyncFolder(folder_);
    }
}

void StagedFile::LinkIntoPlace() {
    const char* from = workingPath_.c_str();
    // Where no file is to be replaced, the new one gets its name in one step, which
    // refuses a file that appeared there meanwhile.
    if (!existed_) {
        if (::linkat(AT_FDCWD, from, AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return;
        }
        if (errno != EEXIST) {
            throw SystemError(displayName_, errno);
        }
        if (!mayReplace_) {
            throw CliError(displayName_, kExists);
        }
    }
    // Replacing a file: a temporary name first, then one rename over the old file,
    // so that the target's name never goes missing.
    for (int attempt = 0;; ++attempt) {
        std::string name = base_ + RandomSuffix();
        if (::linkat(AT_FDCWD, from, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporaryPath_ = name;
            WatchTemporaryFile(temporaryPath_);
            break;
        }
        if (errno != EEXIST || attempt == 100) {
            throw SystemError(displayName_, errno);
        }
    }
    if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        throw SystemError(displayName_, errno); // the destructor removes the link
    }
}

void StagedFile::MoveIntoPlace(const std::string& temporary) {
    const char* from = temporary.c_str();
    const char* to = target_.c_str();
    if (mayReplace_) {
        if (::rename(from, to) != 0) {
            throw SystemError(displayName_, errno);
        }
        return;
    }
    // Without leave to replace, a file that appeared at the target meanwhile must
    // survive too: the move itself refuses to replace.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return;
    }
    if (errno == EEXIST) {
        throw CliError(displayName_, kExists);
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        throw SystemError(displayName_, errno);
    }
    // File systems without that kind of rename: a hard link refuses to replace too.
    if (::link(from, to) == 0) {
        ::unlink(from);
        return;
    }
    if (errno == EEXIST) {
        throw CliError(displayName_, kExists);
    }
    // Nor hard links (FAT and the like): check, then rename.
    if (::access(to, F_OK) == 0) {
        throw CliError(displayName_, kExists);
    }
    if (::rename(from, to) != 0) {
        throw SystemError(displayName_, errno);
    }
}
