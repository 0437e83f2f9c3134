#include "app/FileOutputSink.h"

#include "app/CommandError.h"

FileOutputSink::~FileOutputSink() {
    CloseQuietly();
}

void FileOutputSink::Create(const QString& path) {
    handle_ = FileCreateNew(path);
    if (handle_ == INVALID_FILE_HANDLE)
        throw CommandError("cannot create the output file", CommandError::Cause::OutputNotCreated,
                           LastFileError());
}

void FileOutputSink::Write(const void* bytes, std::size_t count) {
    if (!IsOpen())
        throw CommandError("the output file is not open", CommandError::Cause::OutputNotWritten);
    BufferedSink::Write(bytes, count);
}

void FileOutputSink::WriteOut(const void* bytes, std::size_t count) {
    const auto wanted = static_cast<std::int64_t>(count);
    if (FileWrite(handle_, bytes, wanted) != wanted) {
        const std::optional<zsys::SystemError>& error = LastFileError();
        written_ = written_ || (error && error->Position().value_or(0) > 0);
        throw CommandError("cannot write the output file", CommandError::Cause::OutputNotWritten,
                           error);
    }
    written_ = written_ || count > 0;
    handedOn_ += count;
}

std::uint64_t FileOutputSink::BeginPlacing() {
    Flush();
    return handedOn_;
}

void FileOutputSink::WriteAt(const void* bytes, std::size_t count, std::uint64_t offset) {
    const auto wanted = static_cast<std::int64_t>(count);
    if (FileWriteAt(handle_, bytes, wanted, offset) != wanted)
        // Read on this worker: the reason is kept per thread.
        throw CommandError("cannot write the output file", CommandError::Cause::OutputNotWritten,
                           LastFileError());
    if (count > 0)
        placed_.store(true, std::memory_order_relaxed);
}

void FileOutputSink::SetEnd(std::uint64_t size) {
    // Whatever was placed beyond the end goes, and what follows is written there.
    if (!FileTruncate(handle_, size) ||
        FileSeek(handle_, static_cast<std::int64_t>(size), SEEK_FROM_BEGINNING) < 0)
        throw CommandError("cannot write the output file", CommandError::Cause::OutputNotWritten,
                           LastFileError());
    written_ = written_ || size > 0;
    placed_.store(false, std::memory_order_relaxed);
}

void FileOutputSink::Close() {
    if (!IsOpen())
        return;
    try {
        Flush();
    } catch (...) {
        CloseQuietly();
        throw;
    }
    const int handle = handle_;
    handle_ = INVALID_FILE_HANDLE;
    if (!FileClose(handle))
        throw CommandError("cannot close the output file", CommandError::Cause::OutputNotWritten,
                           LastFileError());
}

void FileOutputSink::CloseQuietly() noexcept {
    if (!IsOpen())
        return;
    try {
        Flush(); // as much as still reaches the file
    } catch (...) {
    }
    FileClose(handle_);
    handle_ = INVALID_FILE_HANDLE;
}
