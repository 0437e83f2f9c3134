#include "cli/InputData.h"
#include "cli/CliError.h"
#include "system/Paths.h"
#include <limits>

namespace {

constexpr std::size_t FirstChunk = 1 << 20;

zsys::File OpenInput(const std::string& path) {
    // Whatever standard input is, the user chose it: a terminal, /dev/null, ...
    if (path == "-")
        return zsys::File::StandardInput(InputName(path));
    // A device is refused before it is opened: opening one may have effects of its
    // own (a tape drive rewinds), and reading it may never end.
    const std::optional<zsys::EntryStatus> status = zsys::StatusOf(path);
    if (status && status->kind == zsys::FileKind::Device)
        throw zsys::SystemError(zsys::ErrorKind::IsDevice, path, "is a device");
    zsys::File file = zsys::File::Open(path, zsys::Access::Read, zsys::Lock::Shared);
    if (file.Kind() == zsys::FileKind::Device)
        throw zsys::SystemError(zsys::ErrorKind::IsDevice, path, "is a device");
    return file;
}

} // namespace

InputData::InputData(const std::string& path) : file_(OpenInput(path)) {
    const zsys::FileKind kind = file_.Kind();
    if (kind == zsys::FileKind::Directory)
        throw zsys::SystemError(zsys::ErrorKind::IsDirectory, Name(), "is a directory");
    regular_ = kind == zsys::FileKind::Regular;
    namedFifo_ = path != "-" && kind == zsys::FileKind::Fifo;
    if (regular_)
        identity_ = file_.Identity();
}

void InputData::Load() {
    if (regular_) {
        // The size as reading starts; standard input may have been read from already,
        // and then the rest of it counts.
        const std::uint64_t size = file_.Size();
        const std::uint64_t start = file_.Seek(0, zsys::SeekFrom::Current);
        ReadFile(size > start ? static_cast<std::size_t>(size - start) : 0);
        return;
    }
    if (namedFifo_) {
        // Read as empty, it would turn into the cipher text of nothing, with no sign
        // that the writer simply had not started yet.
        if (!FifoHasAWriter())
            throw zsys::SystemError(zsys::ErrorKind::NoWriter, Name(),
                                    "is a named pipe that no program writes to");
        file_.SetBlocking();
    }
    ReadToEnd();
}

// The file's bytes as its size said when reading began, into one buffer of that
// size. Ending early means another program cut the file meanwhile: what was read
// may mix old and new contents, so it is refused rather than used.
void InputData::ReadFile(std::size_t expected) {
    if (expected == 0)
        return;
    buffer_ = zsys::LargeBuffer(expected);
    size_ = file_.Read(buffer_.Data(), expected);
    if (size_ < expected)
        throw zsys::SystemError(zsys::ErrorKind::Shrunk, Name(),
                                "became shorter while it was read (" + std::to_string(size_) +
                                    " of " + std::to_string(expected) +
                                    " bytes); another program changed it",
                                size_);
}

// A FIFO opened without blocking: a read that finds no data tells whether some
// program has it open for writing (it would wait) or none has (end of file). Bytes
// already there are kept as the start of the input.
bool InputData::FifoHasAWriter() {
    buffer_ = zsys::LargeBuffer(FirstChunk);
    const std::optional<std::size_t> got = file_.ReadNow(buffer_.Data(), buffer_.Capacity());
    if (!got)
        return true;
    size_ = *got;
    return size_ > 0;
}

// Reads into memory that doubles when full.
void InputData::ReadToEnd() {
    if (buffer_.Capacity() == 0)
        buffer_ = zsys::LargeBuffer(FirstChunk);
    for (;;) {
        if (size_ == buffer_.Capacity()) {
            if (size_ > std::numeric_limits<std::size_t>::max() / 2)
                throw std::bad_alloc();
            buffer_.Grow(size_ * 2);
        }
        const std::size_t got = file_.ReadSome(buffer_.Data() + size_, buffer_.Capacity() - size_);
        if (got == 0)
            return;
        size_ += got;
    }
}
