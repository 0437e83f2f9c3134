/*
 * Sizes an open file by seeking to its end, then fills one buffer of exactly that size. A small
 * handle owner closes the file on every way out, the throws included.
 */
#include "WholeFile.h"

#include "CommandError.h"
#include "platform/FileUtils.h"

namespace {

class OpenFile {
public:
    explicit OpenFile(const QString& path)
        : handle_(FileOpen(path, fmOpenRead | fmShareDenyWrite)) {}
    ~OpenFile() {
        if (handle_ != INVALID_FILE_HANDLE)
            FileClose(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Handle() const { return handle_; }
    // The handle is forgotten before FileClose is called, so the destructor does not close it a
    // second time, even when this close fails.
    bool Close() {
        const int handle = handle_;
        handle_ = INVALID_FILE_HANDLE;
        return FileClose(handle);
    }

private:
    int handle_;
};

} // namespace

WholeFile WholeFile::Read(const QString& path) {
    OpenFile file(path);
    if (file.Handle() == INVALID_FILE_HANDLE)
        throw CommandError("cannot open the input file");
    const std::int64_t size = FileSeek(file.Handle(), 0, SEEK_FROM_END);
    // The seek back is needed because reading starts at the current position, which sizing has
    // left at the end.
    if (size < 0 || FileSeek(file.Handle(), 0, SEEK_FROM_BEGINNING) != 0)
        throw CommandError("cannot find the size of the input file");

    WholeFile whole;
    whole.size_ = static_cast<std::size_t>(size);
    whole.data_ = zsys::LargeBuffer(whole.size_);
    if (FileRead(file.Handle(), whole.data_.Data(), size) != size)
        throw CommandError("cannot read the whole input file");
    if (!file.Close())
        throw CommandError("cannot close the input file");
    return whole;
}
