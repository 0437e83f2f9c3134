#pragma once
#include "engine/BufferedSink.h"
#include "platform/FileUtils.h"

#include <QString>
#include <atomic>
#include <cstdint>

// The output file of one encryption or decryption. It is created new (never through
// an entry that is already there, a link included) without sharing and held until
// the operation ends, so no other command can move, replace or delete it meanwhile.
// What the engine hands over gathers in a buffer and reaches the file in large
// writes: when the buffer is full, on Flush (before every event pump and every box)
// and on Close.
//
// Every failure is raised as CommandError with its cause, not as the system's error
// (as the command-line tool's BufferedFileSink does): the window tells the user one
// failure box and a cause in its own words, and the class library's file functions
// it writes through report only that a call failed. The destructor and CloseQuietly
// never raise, since they run on the way out of a failure that is already being
// reported; they keep as much of the output as still reaches the file, because the
// output of a failed run keeps what was produced before the failure.
//
// The engine's workers may also put their output in place (Placed): the file is new,
// so offsets count from its first byte. A failed placed write is the window's
// OutputNotWritten like any other; the engine reports it in order and sets the end.
class FileOutputSink : public BufferedSink, private PlacedOutput {
public:
    FileOutputSink() = default;
    ~FileOutputSink() override; // hands over what it holds and closes, quietly
    FileOutputSink(const FileOutputSink&) = delete;
    FileOutputSink& operator=(const FileOutputSink&) = delete;

    // Raises CommandError (OutputNotCreated) when anything is at `path` or the file
    // cannot be made there.
    void Create(const QString& path);
    bool IsOpen() const { return handle_ != INVALID_FILE_HANDLE; }
    // Whether the entry at `path` is still this open file.
    bool IsAt(const QString& path) const { return IsOpenFileAt(handle_, path); }
    // Whether any byte has reached the file (and, once the engine has set the end
    // of what it placed, is still there).
    bool HasWritten() const { return written_ || placed_; }

    void Write(const void* bytes, std::size_t count) override;
    PlacedOutput* Placed() override { return IsOpen() ? this : nullptr; }
    // Flushes and closes; a failing close can be the first sign of a lost write.
    void Close();
    // After a failure: keeps whatever it can of what was produced, closes, never raises.
    void CloseQuietly() noexcept;

private:
    void WriteOut(const void* bytes, std::size_t count) override;
    std::uint64_t BeginPlacing() override;
    void WriteAt(const void* bytes, std::size_t count, std::uint64_t offset) override;
    void SetEnd(std::uint64_t size) override;

    int handle_ = INVALID_FILE_HANDLE;
    bool written_ = false;
    std::uint64_t handedOn_ = 0; // bytes written in turn (the cipher text's header)
    // Set by the workers' placed writes; settled by SetEnd.
    std::atomic<bool> placed_ = false;
};
