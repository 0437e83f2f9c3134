#include "streams/FileInputSource.h"
#include <algorithm>
#include <cstring>

FileInputSource::FileInputSource(zsys::File& file, std::optional<std::uint64_t> expectedBytes,
                                 std::vector<std::uint8_t> pending)
    : file_(file), expected_(expectedBytes), pending_(std::move(pending)) {
    // Offsets the engine asks for count from here: a read in turn goes on from the
    // position too.
    if (expected_)
        start_ = file_.Seek(0, zsys::SeekFrom::Current);
}

std::int64_t FileInputSource::AnnouncedSize() const {
    return expected_ ? static_cast<std::int64_t>(*expected_) : -1;
}

std::size_t FileInputSource::Read(std::uint8_t* buffer, std::size_t capacity) {
    std::size_t wanted = capacity;
    if (expected_)
        wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *expected_ - read_));
    if (wanted == 0)
        return 0;
    std::size_t got = 0;
    if (pendingUsed_ < pending_.size()) {
        got = std::min(wanted, pending_.size() - pendingUsed_);
        std::memcpy(buffer, pending_.data() + pendingUsed_, got);
        pendingUsed_ += got;
    } else {
        got = file_.ReadSome(buffer, wanted);
    }
    // A short read is fine; only the end before the announced size is not. Reported
    // on the call after the last bytes, so that those still count as read.
    if (got == 0 && expected_)
        RaiseShrunk(read_);
    read_ += got;
    return got;
}

const PositionalInput* FileInputSource::Positional() const {
    return expected_ && pending_.empty() ? this : nullptr;
}

std::size_t FileInputSource::ReadAt(std::span<std::uint8_t> into, std::uint64_t offset) const {
    if (offset >= *expected_)
        return 0;
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), *expected_ - offset));
    const std::size_t got = file_.ReadAt(into.first(wanted), start_ + offset);
    if (got == 0)
        RaiseShrunk(offset);
    return got;
}

void FileInputSource::RaiseShrunk(std::uint64_t at) const {
    throw zsys::SystemError(zsys::ErrorKind::Shrunk, file_.Name(),
                            "became shorter while it was read (" + std::to_string(at) + " of " +
                                std::to_string(*expected_) + " bytes); another program changed it",
                            at);
}

namespace {

zsys::File OpenRegular(const std::string& path) {
    zsys::File file = zsys::File::Open(path, zsys::Access::Read, zsys::Lock::Shared);
    if (file.Kind() != zsys::FileKind::Regular)
        throw zsys::SystemError(zsys::ErrorKind::NotRegular, path, "is not a regular file");
    return file;
}

} // namespace

RegularFileInput::RegularFileInput(const std::string& path)
    : file_(OpenRegular(path)), source_(file_, file_.Size()) {}
