#include "cli/InputData.h"
#include "cli/CliError.h"
#include "system/Paths.h"

namespace {

constexpr std::size_t FirstProbe = 64 << 10;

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

void InputData::Start() {
    if (regular_) {
        // The size as reading starts; standard input may have been read from already,
        // and then the rest of it counts.
        const std::uint64_t size = file_.Size();
        const std::uint64_t start = file_.Seek(0, zsys::SeekFrom::Current);
        source_.emplace(file_, size > start ? size - start : 0);
        return;
    }
    std::vector<std::uint8_t> probe;
    if (namedFifo_) {
        // Read as empty, it would turn into the cipher text of nothing, with no sign
        // that the writer simply had not started yet.
        if (!FifoHasAWriter(probe))
            throw zsys::SystemError(zsys::ErrorKind::NoWriter, Name(),
                                    "is a named pipe that no program writes to");
        file_.SetBlocking();
    }
    source_.emplace(file_, std::nullopt, std::move(probe));
}

// A FIFO opened without blocking: a read that finds no data tells whether some
// program has it open for writing (it would wait) or none has (end of file). Bytes
// already there are kept as the start of the input.
bool InputData::FifoHasAWriter(std::vector<std::uint8_t>& probe) {
    probe.resize(FirstProbe);
    const std::optional<std::size_t> got = file_.ReadNow(probe.data(), probe.size());
    probe.resize(got.value_or(0));
    return !got || *got > 0;
}
