#pragma once
#include <optional>
#include <string>
#include <sys/types.h>

// A new file written in the target's folder that takes the target's place only on
// Commit, so the target is either the old file, untouched, or the complete new one.
// Where the file system allows it the new file has no name at all until Commit
// (O_TMPFILE): however the process ends before that, even by SIGKILL, nothing is
// left behind. Elsewhere it is written under a hidden temporary name, removed when
// it is dropped without Commit or the process is ended by a catchable signal.
// A symbolic link as target is followed: the file it points to is replaced and the
// link stays.
class StagedFile {
public:
    // Raises CliError (naming `displayName`) when the target is a directory or some
    // other non-regular file, when it exists and `mayReplace` is false, or when
    // the new file cannot be created. `fixedMode` is the mode of the result;
    // without it a new file gets 0666 less the umask, a replaced one the old mode.
    StagedFile(const std::string& target, std::string displayName, bool mayReplace,
               std::optional<mode_t> fixedMode);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    int Fd() const { return fd_; }
    // A path that opens the new file, for writers that open it themselves; it
    // appears in their messages in place of the target's name. For a file without
    // a name it is the descriptor's /proc/self/fd link.
    const std::string& WorkingPath() const { return workingPath_; }
    bool ReplacesExistingFile() const { return existed_; }

    // `sync`: flush the data and the folder to disk, so that a crash right after
    // cannot leave an empty or half-written file under the target's name.
    void Commit(bool sync);

private:
    bool CreateUnnamed();
    void CreateNamed(const std::string& base);
    void LinkIntoPlace();
    void MoveIntoPlace(const std::string& from);
    void CloseFd();

    std::string target_;
    std::string displayName_;
    bool mayReplace_;
    std::optional<mode_t> fixedMode_;
    bool existed_ = false;
    mode_t oldMode_ = 0;
    uid_t oldOwner_ = 0;
    gid_t oldGroup_ = 0;
    std::string folder_;
    std::string base_;          // the start of a temporary name: "." and the target's name
    bool unnamed_ = false;      // O_TMPFILE: no name until Commit
    std::string workingPath_;   // the named temporary file, or /proc/self/fd/N
    std::string temporaryPath_; // a name of the new file that must go if we fail
    int fd_ = -1;
    bool committed_ = false;
};
