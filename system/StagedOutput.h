#pragma once
#include "system/File.h"
#include <optional>
#include <string>

namespace zsys {

// For tests, to reach on purpose what otherwise only chance or another file system
// reaches.
struct StagedOutputTestHooks {
    bool namedOnly = false;       // as on a file system without unnamed files
    void (*nameMade)() = nullptr; // right after a temporary name is made
};
inline StagedOutputTestHooks stagedOutputTestHooks;

// A new file written in the target's folder that takes the target's place only on
// Commit, so the target is either the old file, untouched, or the complete new one.
// Where the file system allows it the new file has no name until Commit (unnamed
// temporary files): however the process ends before that, even by SIGKILL, nothing
// is left behind. Elsewhere it is written as ".NAME.zandrel-tmp.XXXXXX" beside the
// target, removed when it is dropped without Commit or the process is ended by a
// signal that InstallCleanupSignals catches. A symbolic link at the target is an
// existing entry: with leave to replace, the new file takes the link's place (as
// `mv` would), and the file it pointed to is never touched.
class StagedOutput {
public:
    // Raises SystemError naming `displayName`: IsDirectory or NotRegular for such a
    // target, AlreadyExists for an existing one without `mayReplace`, and whatever
    // creating the new file meets. `permissions` is the mode of the result; without
    // it a new file gets 0666 less the umask, a replaced one the old mode (and owner).
    StagedOutput(const std::string& target, std::string displayName, bool mayReplace,
                 std::optional<unsigned> permissions);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    File& Output() { return file_; }
    bool ReplacesExistingFile() const { return existed_; }

    // `sync`: data and folder reach the disk first, so that a crash right after
    // cannot leave an empty or half-written file under the target's name.
    void Commit(bool sync);

private:
    bool CreateUnnamed();
    void CreateNamed();
    void LinkIntoPlace();
    void MoveIntoPlace();
    [[noreturn]] void Fail(int error) const;

    std::string target_;
    std::string displayName_;
    bool mayReplace_;
    std::optional<unsigned> permissions_;
    bool existed_ = false;
    bool replacesLink_ = false; // the target is a symbolic link; no mode to keep
    unsigned oldMode_ = 0;
    std::uint64_t oldOwner_ = 0;
    std::uint64_t oldGroup_ = 0;
    std::string folder_;
    std::string base_; // the start of a temporary name: folder, "/.", name, "."
    bool unnamed_ = false;
    std::string temporaryPath_; // a name of the new file that must go if we fail
    File file_;
    bool committed_ = false;
};

} // namespace zsys
