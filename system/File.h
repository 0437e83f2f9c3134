#pragma once
#include "system/SystemError.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zsys {

enum class FileKind { Regular, Directory, Device, Fifo, Other };

// A file as the file system knows it: two names (or a name and an open file) are
// the same file when their identities are equal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

enum class Access { Read, Write, ReadWrite };

// Advisory locks between cooperating openers, in this process or another. Readers
// share; a writer holds the file alone. A lock is never waited for: a file locked
// against us is refused with ErrorKind::InUse. On Windows they are share modes, which
// bind every opener, not only cooperating ones.
enum class Lock { None, Shared, Exclusive };

enum class SeekFrom { Begin, Current, End };

// An open file, closed when its owner goes. Every call that fails raises SystemError
// naming the file by the name it was opened with.
class File {
public:
    // The backend's own handle (a descriptor on POSIX, a HANDLE on Windows).
    using Native = std::intptr_t;

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file. Never waits for a lock, nor, when reading, for a named
    // pipe's writer (such a file stays non-blocking until SetBlocking); a writer waits
    // for a pipe's reader. Refuses a directory.
    static File Open(const std::string& path, Access access, Lock lock);
    // Opens a file for reading and, when it is a named pipe, waits as long as it
    // takes for a program to open it for writing, as any reader of a pipe does; a
    // signal that ends the program ends the wait. Only for a path known to be one.
    static File OpenPipeForReading(const std::string& path, Lock lock);
    // Opens or creates a file for reading and writing, takes the lock and only then
    // empties it, so a file held by someone else loses nothing. `permissions` (for
    // example 0600) are applied to an existing file as well. From then on a write past
    // the file-size limit fails (FileTooLarge) rather than ending the program.
    static File Create(const std::string& path, Lock lock,
                       std::optional<unsigned> permissions = std::nullopt);
    // Creates a file that does not exist yet, for reading and writing, and takes the
    // lock. An entry of any kind at the name, a symbolic link included (dangling or
    // not), is refused with AlreadyExists and left as it is: in a folder others can
    // write to, a name that is taken when we create it is not ours to write through.
    static File CreateNew(const std::string& path, Lock lock,
                          std::optional<unsigned> permissions = std::nullopt);
    // The standard streams, not closed by their File. Raises StreamClosed when the
    // stream was closed as the program started (see ReserveStandardStreams).
    // `name` is how the front end names the stream in messages.
    static File StandardInput(std::string name);
    static File StandardOutput(std::string name);
    // Takes over a handle from Release, or borrows one without owning it.
    static File Adopt(Native handle, std::string name);
    static File Borrow(Native handle, std::string name);
    Native Release();
    // For the layer's own backends and for code that hands the file to the system.
    Native Handle() const { return handle_; }

    bool IsOpen() const { return handle_ != NoHandle; }
    const std::string& Name() const { return name_; }

    FileKind Kind() const;
    // Whether the file is a terminal (a console on Windows).
    bool IsTerminal() const;
    FileIdentity Identity() const;
    std::uint64_t Size() const;
    std::uint64_t Seek(std::int64_t offset, SeekFrom from);

    // Up to `count` bytes, fewer only at the end of the file.
    std::size_t Read(void* buffer, std::size_t count);
    // One transfer of up to `count` bytes; 0 only at the end. Like Write, it waits
    // on a non-blocking stream (one another program set so) until it is ready.
    std::size_t ReadSome(void* buffer, std::size_t count);
    // A regular file's bytes from `offset` on, up to `into`'s size, fewer only at its
    // end, without moving the file's position: threads may read one file this way at
    // once. A failure after some bytes ends the read there (reading on from there
    // raises it); a failure at `offset` raises SystemError with that offset. The
    // buffer comes first and carries its own size, as in the engine's ReadAt, so
    // that no count and offset can be swapped unnoticed.
    std::size_t ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const;
    // For a non-blocking named pipe: what is there now, 0 at the end (no writer),
    // nothing when a writer has it open but has not written yet.
    std::optional<std::size_t> ReadNow(void* buffer, std::size_t count);
    void SetBlocking();
    // All `count` bytes or SystemError, whose position is how many bytes this File
    // had written before the failure.
    void Write(const void* buffer, std::size_t count);
    // All of `bytes` at `offset`, or SystemError whose position is where the failed
    // transfer began. Threads may write one file this way at once, for ranges that
    // do not overlap. On POSIX the file's position stays; on Windows it moves, so a
    // file is written either in turn or at offsets, not both at once.
    void WriteAt(std::span<const std::uint8_t> bytes, std::uint64_t offset);

    void Truncate(std::uint64_t size);
    // On Windows a mode without group or other bits (0600, 0400) becomes a DACL for
    // the current user alone; any other mode keeps the ACL the folder passes on, since
    // Windows has no group and other classes.
    void SetPermissions(unsigned permissions);
    void Sync();
    // The close that counts: its error can be the first sign of a lost write.
    void Close();

private:
    static constexpr Native NoHandle = -1;

    File(Native handle, std::string name, bool owned);
    // The backend's close of a handle this File owns.
    static void CloseNative(Native handle) noexcept;

    Native handle_ = NoHandle;
    std::string name_;
    bool owned_ = false;
    std::uint64_t written_ = 0;
};

// Keeps the standard stream numbers from being taken by the first files the program
// opens when they were closed at start (`prog >&-`), and remembers which were, so
// that StandardInput and StandardOutput can say so. Call first thing in main.
void ReserveStandardStreams();

// Whether standard output was closed when the program started.
bool StandardOutputWasClosed();
// Whether the standard error stream is a terminal.
bool StandardErrorIsTerminal();
// Writes to standard error, ignoring failures: for progress lines and messages.
void WriteToStandardError(const std::string& text);

} // namespace zsys
