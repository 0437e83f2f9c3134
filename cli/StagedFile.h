#pragma once
#include <optional>
#include <string>
#include <sys/types.h>

// A new file written under a temporary name in the target's folder. Commit moves
// it into the target's place in one rename; dropped without Commit it is removed,
// so the target is either the old file, untouched, or the complete new one.
// A symbolic link as target is followed: the file it points to is replaced and the
// link stays.
class StagedFile {
public:
    // Raises CliError (naming `displayName`) when the target is a directory or some
    // other non-regular file, when it exists and `mayReplace` is false, or when
    // the temporary file cannot be created. `fixedMode` is the mode of the result;
    // without it a new file gets 0666 less the umask, a replaced one the old mode.
    StagedFile(const std::string& target, std::string displayName, bool mayReplace,
               std::optional<mode_t> fixedMode);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& TemporaryPath() const { return temporaryPath_; }
    bool ReplacesExistingFile() const { return existed_; }

    // For writers that open the temporary file by its path themselves.
    void CloseFd();
    // `sync`: flush the data and the folder to disk, so that a crash right after
    // cannot leave an empty or half-written file under the target's name.
    void Commit(bool sync);

private:
    void MoveIntoPlace();

    std::string target_;
    std::string displayName_;
    bool mayReplace_;
    std::optional<mode_t> fixedMode_;
    bool existed_ = false;
    mode_t oldMode_ = 0;
    uid_t oldOwner_ = 0;
    gid_t oldGroup_ = 0;
    std::string folder_;
    std::string temporaryPath_;
    int fd_ = -1;
    bool committed_ = false;
};
