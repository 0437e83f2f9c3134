#include "FileOutputSink.h"

#include "CommandError.h"

#include <cstring>

FileOutputSink::~FileOutputSink() { CloseQuietly(); }

void FileOutputSink::Create(const QString& path) {
    handle_ = FileCreate(path);
    if (handle_ == INVALID_FILE_HANDLE)
        throw CommandError("cannot create the output file");
    buffer_ = std::make_unique_for_overwrite<char[]>(BufferSize);
    used_ = 0;
}

void FileOutputSink::Write(const void* bytes, std::size_t count) {
    if (!IsOpen())
        throw CommandError("the output file is not open");
    if (count > BufferSize - used_)
        Flush();
    if (count >= BufferSize) {
        WriteThrough(bytes, count);
        return;
    }
    std::memcpy(buffer_.get() + used_, bytes, count);
    used_ += count;
}

void FileOutputSink::Flush() {
    if (used_ == 0)
        return;
    // Emptied first: after a failed write the bytes are not offered a second time.
    const std::size_t count = used_;
    used_ = 0;
    WriteThrough(buffer_.get(), count);
}

void FileOutputSink::WriteThrough(const void* bytes, std::size_t count) {
    const auto wanted = static_cast<std::int64_t>(count);
    if (FileWrite(handle_, bytes, wanted) != wanted)
        throw CommandError("cannot write the output file");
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
    buffer_.reset();
    if (!FileClose(handle))
        throw CommandError("cannot close the output file");
}

void FileOutputSink::CloseQuietly() noexcept {
    if (!IsOpen())
        return;
    if (used_ > 0) {
        FileWrite(handle_, buffer_.get(), static_cast<std::int64_t>(used_));
        used_ = 0;
    }
    FileClose(handle_);
    handle_ = INVALID_FILE_HANDLE;
    buffer_.reset();
}
