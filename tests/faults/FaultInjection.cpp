/*
 * Stands in front of the C library's file calls: each wrapper finds the next definition of its own
 * name, runs the hooks around it and otherwise passes the arguments through. One target at a time
 * is armed, either by a test through ZandrelFaultArm or from the environment at the first hooked
 * call. The open wrappers compare each path or new descriptor with the target's device and inode
 * and remember a matching descriptor; the read and mmap wrappers then only compare descriptor
 * numbers with it. The fired flag makes vanish and shrink happen once per arming. The write
 * wrappers apart from that add up bytes, to stop the process at a set amount.
 */
#include "tests/faults/FaultInjection.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Everything here may run before main and on any thread, so it uses no C++
// runtime state beyond atomics and fixed buffers.
namespace {

std::atomic<int> armedKind{ZandrelFaultNone};
std::atomic<bool> fired{false};
std::atomic<int> trackedFd{-1};
dev_t targetDevice;
ino_t targetInode;
char targetPath[4096];
std::atomic<bool> environmentRead{false};
long long stopAfterBytes = -1; // -1: never
std::atomic<long long> writtenToFiles{0};
bool noUnnamedFiles = false;

// RTLD_NEXT searches the objects after this one, so it finds the function that a wrapper hides.
// Calling the function by its plain name would come back to the wrapper and recurse without end.
template <class Function> Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

void Arm(const char* path, int kind) {
    struct stat info;
    // The file must exist when it is armed, since its device and inode are taken here. A path of
    // 4095 characters still fits the buffer with its terminator; one of 4096 is refused.
    if (std::strlen(path) >= sizeof targetPath || ::stat(path, &info) != 0) {
        std::fprintf(stderr, "fault injection: cannot arm for %s\n", path);
        // Going on without the fault would let a test run against a file that behaves normally, so
        // the process ends here.
        std::abort();
    }
    std::strcpy(targetPath, path);
    targetDevice = info.st_dev;
    targetInode = info.st_ino;
    // A descriptor number kept from an earlier arming may by now belong to another file.
    trackedFd = -1;
    fired = false;
    // Stored last: a thread that sees the new kind in this atomic also sees the path, device and
    // inode written before it.
    armedKind = kind;
}

void ReadEnvironmentOnce() {
    // The flag is set before the variables are read, so a hooked call made during the parsing
    // returns here instead of recursing.
    if (environmentRead.exchange(true))
        return;
    if (const char* stop = std::getenv("ZANDREL_FAULT_STOP_AFTER"))
        stopAfterBytes = std::atoll(stop);
    // Only the presence of the variable counts; even the value 0 turns the refusal on.
    noUnnamedFiles = std::getenv("ZANDREL_FAULT_NO_TMPFILE") != nullptr;
    const char* plan = std::getenv("ZANDREL_FAULT");
    if (plan == nullptr)
        return;
    // What follows the prefix is taken whole as the path, so a path may itself contain colons.
    if (std::strncmp(plan, "vanish:", 7) == 0)
        Arm(plan + 7, ZandrelFaultVanish);
    else if (std::strncmp(plan, "shrink:", 7) == 0)
        Arm(plan + 7, ZandrelFaultShrink);
    else if (std::strncmp(plan, "readerror:", 10) == 0)
        Arm(plan + 10, ZandrelFaultReadError);
}

// Reports no fault once the armed one has fired, which is what keeps vanish and shrink from
// repeating. FailsAsUnreadable must not ask here, as its fault has to outlast the first failure.
int Kind() {
    ReadEnvironmentOnce();
    return fired ? ZandrelFaultNone : armedKind.load();
}

bool IsTarget(const struct stat& info) {
    return info.st_dev == targetDevice && info.st_ino == targetInode;
}

void BeforeOpen(int directory, const char* path) {
    if (Kind() != ZandrelFaultVanish)
        return;
    struct stat info;
    // Resolves the path against the same directory as the open that follows. The exchange comes
    // last in the condition, so opening other files does not use up the fault, and of several
    // threads opening the target only one deletes it.
    if (::fstatat(directory, path, &info, 0) == 0 && IsTarget(info) && !fired.exchange(true))
        ::unlink(targetPath);
}

// Hands the descriptor back unchanged, so a wrapper can return this call's result directly. Only
// the latest matching descriptor is kept. A failed open skips the fstat and so keeps the errno of
// the real call.
int AfterOpen(int fd) {
    struct stat info;
    const int kind = Kind();
    if (fd >= 0 && (kind == ZandrelFaultShrink || kind == ZandrelFaultReadError) &&
        ::fstat(fd, &info) == 0 && IsTarget(info))
        trackedFd = fd;
    return fd;
}

void Shrink() {
    struct stat info;
    // Halves the size the file has now, rounding down: 65536 bytes become 32768, and 1001 become
    // 500. It cuts by path because the program's own descriptor may be open for reading only,
    // which ftruncate refuses.
    if (::stat(targetPath, &info) == 0 && !fired.exchange(true))
        ::truncate(targetPath, info.st_size / 2);
}

bool IsTrackedRead(int fd) {
    // The test for a negative descriptor matters: an anonymous mapping passes -1, which equals
    // trackedFd while nothing is tracked.
    return fd >= 0 && fd == trackedFd && Kind() == ZandrelFaultShrink;
}

// A read error stays: every read of the file fails, from its first byte on.
bool FailsAsUnreadable(int fd) {
    ReadEnvironmentOnce();
    // Looks at armedKind itself, because Kind() reports none after the first failure and would let
    // the next read of this descriptor succeed.
    if (fd < 0 || fd != trackedFd || armedKind != ZandrelFaultReadError)
        return false;
    fired = true;
    errno = EIO;
    return true;
}

bool RefusedAsUnnamed(int flags) {
    ReadEnvironmentOnce();
    // O_TMPFILE contains the O_DIRECTORY bit, so all its bits must be compared. A plain non-zero
    // test would also refuse to open an ordinary folder.
    if (!noUnnamedFiles || (flags & O_TMPFILE) != O_TMPFILE)
        return false;
    errno = EOPNOTSUPP;
    return true;
}

// Counts what reaches regular files (not the standard streams) and stops the
// process once, when the count first reaches the bound.
void CountWritten(int fd, ssize_t written) {
    ReadEnvironmentOnce();
    struct stat info;
    // The bound is tested first, so a process without one pays for no extra fstat on its writes.
    // Failed and empty writes add nothing.
    if (stopAfterBytes < 0 || written <= 0 || fd <= 2 || ::fstat(fd, &info) != 0 ||
        !S_ISREG(info.st_mode))
        return;
    // fetch_add returns the sum before this write, so among concurrent writers only one sees the
    // bound crossed. With a bound of 100 and three writes of 60, the sums before them are 0, 60
    // and 120: only the second, going from 60 to 120, stops the process. A bound of 0 never stops
    // it, as no earlier sum is below 0.
    const long long before = writtenToFiles.fetch_add(written);
    if (before < stopAfterBytes && before + written >= stopAfterBytes)
        ::raise(SIGSTOP);
}

// Callers pass a mode only with O_CREAT or O_TMPFILE, and reading an argument that was not passed
// is undefined. The 0 given otherwise is ignored by the real call.
mode_t ModeArgument(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

} // namespace

extern "C" {

void ZandrelFaultArm(const char* path, int kind) {
    // Set before arming, so that a later hooked call does not read ZANDREL_FAULT and replace the
    // target chosen by the test. If the environment was not read before this, its other settings
    // stay off too.
    environmentRead = true;
    Arm(path, kind);
}

// Leaves the fired flag alone, so a test can disarm first and then ask ZandrelFaultFired; the next
// arming clears it.
void ZandrelFaultDisarm() {
    armedKind = ZandrelFaultNone;
    trackedFd = -1;
}

int ZandrelFaultFired() {
    return fired ? 1 : 0;
}

// The mode is fetched before anything else, and a refused unnamed file returns before the vanish
// hook or the real call runs. The real function is looked up once per name and kept in a static.
#define ZANDREL_OPEN(name)                                                                         \
    int name(const char* path, int flags, ...) {                                                   \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = ModeArgument(flags, arguments);                                        \
        va_end(arguments);                                                                         \
        static const auto real = Real<int (*)(const char*, int, ...)>(#name);                      \
        if (RefusedAsUnnamed(flags))                                                               \
            return -1;                                                                             \
        BeforeOpen(AT_FDCWD, path);                                                                \
        return AfterOpen(real(path, flags, mode));                                                 \
    }
// Both names are needed: a program built for 64-bit file offsets may bind to open64 and would
// otherwise go past the hooks.
ZANDREL_OPEN(open)
ZANDREL_OPEN(open64)

#define ZANDREL_OPENAT(name)                                                                       \
    int name(int directory, const char* path, int flags, ...) {                                    \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = ModeArgument(flags, arguments);                                        \
        va_end(arguments);                                                                         \
        static const auto real = Real<int (*)(int, const char*, int, ...)>(#name);                 \
        if (RefusedAsUnnamed(flags))                                                               \
            return -1;                                                                             \
        BeforeOpen(directory, path);                                                               \
        return AfterOpen(real(directory, path, flags, mode));                                      \
    }
ZANDREL_OPENAT(openat)
ZANDREL_OPENAT(openat64)

// The checked forms that _FORTIFY_SOURCE builds call.
#define ZANDREL_OPEN_2(name)                                                                       \
    int name(const char* path, int flags) {                                                        \
        static const auto real = Real<int (*)(const char*, int)>(#name);                           \
        BeforeOpen(AT_FDCWD, path);                                                                \
        return AfterOpen(real(path, flags));                                                       \
    }
ZANDREL_OPEN_2(__open_2)
ZANDREL_OPEN_2(__open64_2)

#define ZANDREL_FOPEN(name)                                                                        \
    FILE* name(const char* path, const char* mode) {                                               \
        static const auto real = Real<FILE* (*)(const char*, const char*)>(#name);                 \
        BeforeOpen(AT_FDCWD, path);                                                                \
        FILE* file = real(path, mode);                                                             \
        if (file != nullptr)                                                                       \
            AfterOpen(::fileno(file));                                                             \
        return file;                                                                               \
    }
ZANDREL_FOPEN(fopen)
ZANDREL_FOPEN(fopen64)

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t written = real(fd, buffer, count);
    // Counting calls fstat and may stop the process in between, either of which can change errno;
    // the caller must see the value the real write left.
    const int saved = errno;
    CountWritten(fd, written);
    errno = saved;
    return written;
}

// Output placed at offsets by the engine's workers counts as well.
#define ZANDREL_PWRITE(name)                                                                       \
    ssize_t name(int fd, const void* buffer, size_t count, off_t offset) {                         \
        static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>(#name);        \
        const ssize_t written = real(fd, buffer, count, offset);                                   \
        const int saved = errno;                                                                   \
        CountWritten(fd, written);                                                                 \
        errno = saved;                                                                             \
        return written;                                                                            \
    }
// Bytes are counted by amount, not by position, so writing the same range twice counts twice.
ZANDREL_PWRITE(pwrite)
ZANDREL_PWRITE(pwrite64)

ssize_t read(int fd, void* buffer, size_t count) {
    static const auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
    if (FailsAsUnreadable(fd))
        return -1;
    // The cut comes before the real read, so even the first read sees the shorter file. A program
    // that learned a size of 65536 bytes reaches the end after 32768.
    if (IsTrackedRead(fd))
        Shrink();
    return real(fd, buffer, count);
}

// Same order as in read. If the first pread of a file cut from 65536 to 32768 bytes asks for
// offset 40000, it returns 0, the end of the file.
#define ZANDREL_PREAD(name)                                                                        \
    ssize_t name(int fd, void* buffer, size_t count, off_t offset) {                               \
        static const auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>(#name);              \
        if (FailsAsUnreadable(fd))                                                                 \
            return -1;                                                                             \
        if (IsTrackedRead(fd))                                                                     \
            Shrink();                                                                              \
        return real(fd, buffer, count, offset);                                                    \
    }
ZANDREL_PREAD(pread)
ZANDREL_PREAD(pread64)

#define ZANDREL_MMAP(name)                                                                         \
    void* name(void* address, size_t length, int protection, int flags, int fd, off_t offset) {    \
        static const auto real = Real<void* (*)(void*, size_t, int, int, int, off_t)>(#name);      \
        void* mapping = real(address, length, protection, flags, fd, offset);                      \
        if (mapping != MAP_FAILED && IsTrackedRead(fd))                                            \
            Shrink();                                                                              \
        return mapping;                                                                            \
    }
ZANDREL_MMAP(mmap)
ZANDREL_MMAP(mmap64)

} // extern "C"
