#pragma once
#include "engine/BufferedSink.h"
#include "platform/FileUtils.h"

#include <QString>

// The output file of one encryption or decryption. It is created (or emptied) without
// sharing and held until the operation ends, so no other command can move, replace
// or delete it meanwhile. What the engine hands over gathers in a buffer and reaches
// the file in large writes: when the buffer is full, on Flush (before every event
// pump and every box) and on Close. Every failure is raised as CommandError.
class FileOutputSink : public BufferedSink {
public:
    FileOutputSink() = default;
    ~FileOutputSink() override; // hands over what it holds and closes, quietly
    FileOutputSink(const FileOutputSink&) = delete;
    FileOutputSink& operator=(const FileOutputSink&) = delete;

    void Create(const QString& path);
    bool IsOpen() const { return handle_ != INVALID_FILE_HANDLE; }

    void Write(const void* bytes, std::size_t count) override;
    // Flushes and closes; a failing close can be the first sign of a lost write.
    void Close();
    // After a failure: keeps whatever it can of what was produced, closes, never raises.
    void CloseQuietly() noexcept;

private:
    void WriteOut(const void* bytes, std::size_t count) override;

    int handle_ = INVALID_FILE_HANDLE;
};
