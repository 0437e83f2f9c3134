// The fault layer's part for fsync, fdatasync, rename and link: a log of the calls
// that make a file last and name it, and failures of them and of flock on demand
// (tests/faults/FaultInjection.h).
#include "tests/faults/FaultInjection.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// As in FaultInjection.cpp: no C++ runtime state beyond atomics, a mutex and fixed
// buffers, since this may run before main and on any thread.
namespace {

// Append holds this from open to close, so lines logged by different threads follow one another
// whole.
std::mutex lock;
// Set by the first wrapped call or by either setter at the end; once true, the environment is not
// read again.
std::atomic<bool> environmentRead{false};
char logPath[PATH_MAX];
enum class Failing { None, Sync, Name, Lock };
Failing failing = Failing::None;
char failPrefix[PATH_MAX];
int failError = EIO;
std::atomic<long> failuresLeft{-1}; // -1: every call fails

// RTLD_NEXT looks past this object, so a wrapper reaches the next definition of the name and not
// itself. Callers keep the result in a function static, which makes it one lookup per function.
template <class Function> Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// A null or overlong path leaves logPath empty, which Log and LogFailure take as logging switched
// off.
void SetLog(const char* path) {
    logPath[0] = '\0';
    if (path != nullptr && std::strlen(path) < sizeof logPath)
        std::strcpy(logPath, path);
}

// "<call>[/<error>[/<times>]]:<prefix>".
void SetFailures(const char* plan) {
    // Disarmed first, so a plan that is null, too long or has no colon ends with no failures at
    // all.
    failing = Failing::None;
    // Bounding the whole plan also bounds the prefix copied below, which is shorter than the plan.
    if (plan == nullptr || std::strlen(plan) >= sizeof failPrefix)
        return;
    const char* colon = std::strchr(plan, ':');
    if (colon == nullptr)
        return;
    const Failing call = std::strncmp(plan, "sync", 4) == 0   ? Failing::Sync
                         : std::strncmp(plan, "name", 4) == 0 ? Failing::Name
                         : std::strncmp(plan, "lock", 4) == 0 ? Failing::Lock
                                                              : Failing::None;
    failError = EIO;
    failuresLeft = -1;
    // For "sync/ENOSPC/2:/tmp/a" the error becomes ENOSPC and the count 2. An error name that is
    // not in the table leaves EIO.
    if (plan[4] == '/') {
        static const std::pair<const char*, int> errors[] = {{"EIO", EIO},
                                                             {"EEXIST", EEXIST},
                                                             {"ENOSPC", ENOSPC},
                                                             {"EACCES", EACCES},
                                                             {"ENOLCK", ENOLCK}};
        for (const auto& [errorName, error] : errors)
            if (std::strncmp(plan + 5, errorName, std::strlen(errorName)) == 0)
                failError = error;
        // The slash must come before the colon: in "name/EEXIST:/tmp/a" the next one belongs to
        // the prefix, so the count stays -1.
        if (const char* times = std::strchr(plan + 5, '/'); times != nullptr && times < colon)
            failuresLeft = std::atol(times + 1);
    }
    // An empty prefix matches every path, because Fails then compares zero characters.
    std::strcpy(failPrefix, colon + 1);
    failing = call;
}

void ReadEnvironmentOnce() {
    if (environmentRead.exchange(true))
        return;
    SetLog(std::getenv("ZANDREL_FAULT_LOG"));
    SetFailures(std::getenv("ZANDREL_FAULT_FAIL"));
}

// Appends one line; a failure to log is not the program's, so it is only told.
void Append(const char* line, int length) {
    // Looked up like the wrapped calls, so a write defined in this same object would be passed
    // over.
    static const auto realWrite = Real<ssize_t (*)(int, const void*, size_t)>("write");
    const std::lock_guard<std::mutex> hold(lock);
    // Opened afresh for each line, so no descriptor is held between calls. O_APPEND puts the line
    // at the current end even when another process uses the same log.
    const int fd = ::open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || length <= 0 ||
        realWrite(fd, line, static_cast<size_t>(length)) != static_cast<ssize_t>(length))
        std::fprintf(stderr, "fault injection: cannot log to %s\n", logPath);
    if (fd >= 0)
        ::close(fd);
}

// Device and inode identify the file whatever it is called: "sync 5:42 /d/new.tmp" and then "name
// 5:42 /d/new" show that the file was synced before it got its final name.
void Log(const char* kind, const struct stat& file, const char* path) {
    if (logPath[0] == '\0')
        return;
    // Paths here are shorter than PATH_MAX, so the other half holds the rest of the line and the
    // length from snprintf is what was really written.
    char line[2 * PATH_MAX];
    Append(line, std::snprintf(line, sizeof line, "%s %llu:%llu %s\n", kind,
                               static_cast<unsigned long long>(file.st_dev),
                               static_cast<unsigned long long>(file.st_ino), path));
}

// These lines carry no device and inode, since an injected failure returns before the file is
// looked up.
void LogFailure(const char* call, const char* path) {
    if (logPath[0] == '\0')
        return;
    char line[2 * PATH_MAX];
    Append(line, std::snprintf(line, sizeof line, "failed %s %s\n", call, path));
}

// The absolute path of `path` as seen from the folder `directory`.
void AbsolutePath(int directory, const char* path, char (&result)[PATH_MAX]) {
    // Stays empty when the folder cannot be told or the joined path would not fit.
    result[0] = '\0';
    if (path[0] == '/') {
        std::snprintf(result, sizeof result, "%s", path);
        return;
    }
    char folder[PATH_MAX];
    if (directory == AT_FDCWD) {
        if (::getcwd(folder, sizeof folder) == nullptr)
            return;
    } else {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", directory);
        // readlink adds no terminator, so one byte is kept back for it.
        const ssize_t length = ::readlink(link, folder, sizeof folder - 1);
        if (length < 0)
            return;
        folder[length] = '\0';
    }
    // The 1 is for the slash, and the strict comparison leaves room for the terminator. The join
    // is plain text: "/tmp/a" and "../b" give "/tmp/a/../b", and that is what prefixes are
    // compared with.
    if (std::strlen(folder) + 1 + std::strlen(path) < sizeof result) {
        std::strcpy(result, folder);
        std::strcat(result, "/");
        std::strcat(result, path);
    }
}

// The prefix is compared as text, so "/tmp/a" also matches "/tmp/ab". Only a matching call uses up
// one of the failures.
bool Fails(Failing call, const char* path) {
    if (failing != call || std::strncmp(path, failPrefix, std::strlen(failPrefix)) != 0)
        return false;
    long left = failuresLeft.load();
    while (left != -1) {
        if (left == 0)
            return false;
        // On a lost race `left` is reloaded and checked again, so two threads cannot take the same
        // failure. From 2, two matching calls fail, and the third finds 0 and goes through.
        if (failuresLeft.compare_exchange_weak(left, left - 1))
            break;
    }
    return true;
}

// The path a descriptor has now ("" when it cannot be told).
void PathOf(int fd, char (&path)[PATH_MAX]) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    path[length < 0 ? 0 : length] = '\0';
}

// Shared by fsync and fdatasync: a success is logged as "sync" for both, a failure under the name
// of the call. An injected failure returns without making the real call.
template <class Call> int Sync(int fd, const char* name, Call call) {
    ReadEnvironmentOnce();
    char path[PATH_MAX];
    PathOf(fd, path);
    if (Fails(Failing::Sync, path)) {
        LogFailure(name, path);
        errno = failError;
        return -1;
    }
    struct stat file;
    const bool known = ::fstat(fd, &file) == 0;
    const int result = call();
    // Logging opens and writes a file and may change errno, so the real call's value is put back
    // before returning.
    const int saved = errno;
    if (result == 0 && known)
        Log("sync", file, path);
    errno = saved;
    return result;
}

// `from` is looked up with `fromFlags` (AT_SYMLINK_NOFOLLOW for a rename, as a link
// is asked for): the file that gets the new name.
template <class Call>
int Name(const char* name, int fromDirectory, const char* from, int fromFlags, int toDirectory,
         const char* to, Call call) {
    ReadEnvironmentOnce();
    char target[PATH_MAX];
    // Failures and log lines go by the new name, not by `from`.
    AbsolutePath(toDirectory, to, target);
    if (Fails(Failing::Name, target)) {
        LogFailure(name, target);
        errno = failError;
        return -1;
    }
    struct stat file;
    // Looked up before the call, because after a rename `from` no longer leads to the file. With
    // AT_EMPTY_PATH and an empty `from`, the descriptor itself is the file.
    const bool known = (fromFlags & AT_EMPTY_PATH) && from[0] == '\0'
                           ? ::fstat(fromDirectory, &file) == 0
                           : ::fstatat(fromDirectory, from, &file, fromFlags & ~AT_EMPTY_PATH) == 0;
    const int result = call();
    const int saved = errno;
    if (result == 0 && known)
        Log("name", file, target);
    errno = saved;
    return result;
}

// linkat follows a symbolic link only when asked, fstatat unless told not to, so the flag is
// turned round: 0 becomes AT_SYMLINK_NOFOLLOW, and AT_SYMLINK_FOLLOW becomes 0.
int LinkLookup(int flags) {
    return (flags & AT_SYMLINK_FOLLOW ? 0 : AT_SYMLINK_NOFOLLOW) | (flags & AT_EMPTY_PATH);
}

} // namespace

extern "C" {

void ZandrelFaultLogTo(const char* path) {
    // Keeps a later wrapped call from replacing this setting with the environment's. If nothing
    // has been read yet, the variable for failures is skipped too.
    environmentRead = true;
    SetLog(path);
}

// Replaces the plan in force; null clears it.
void ZandrelFaultFailCalls(const char* plan) {
    environmentRead = true;
    SetFailures(plan);
}

int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    return Sync(fd, "fsync", [&] { return real(fd); });
}

int fdatasync(int fd) {
    static const auto real = Real<int (*)(int)>("fdatasync");
    return Sync(fd, "fdatasync", [&] { return real(fd); });
}

// The function has the name of the C library's struct flock, which it must.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int flock(int fd, int operation) {
    // Locks are only made to fail: a flock that goes through leaves no line in the log.
    ReadEnvironmentOnce();
    static const auto real = Real<int (*)(int, int)>("flock");
    char path[PATH_MAX];
    PathOf(fd, path);
    if (Fails(Failing::Lock, path)) {
        LogFailure("flock", path);
        errno = failError;
        return -1;
    }
    return real(fd, operation);
}
#pragma GCC diagnostic pop

int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return Name("rename", AT_FDCWD, from, AT_SYMLINK_NOFOLLOW, AT_FDCWD, to,
                [&] { return real(from, to); });
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    return Name("renameat", fromDirectory, from, AT_SYMLINK_NOFOLLOW, toDirectory, to,
                [&] { return real(fromDirectory, from, toDirectory, to); });
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
              unsigned flags) {
    // The flags reach only the real call; matching and logging are the same as for renameat.
    static const auto real =
        Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return Name("renameat2", fromDirectory, from, AT_SYMLINK_NOFOLLOW, toDirectory, to,
                [&] { return real(fromDirectory, from, toDirectory, to, flags); });
}

int link(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("link");
    return Name("link", AT_FDCWD, from, AT_SYMLINK_NOFOLLOW, AT_FDCWD, to,
                [&] { return real(from, to); });
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    // LinkLookup makes the logged inode that of the file linkat links, be it the symbolic link or
    // its target.
    return Name("linkat", fromDirectory, from, LinkLookup(flags), toDirectory, to,
                [&] { return real(fromDirectory, from, toDirectory, to, flags); });
}

} // extern "C"
