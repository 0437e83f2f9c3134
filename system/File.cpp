#include "system/File.h"
#include <utility>

namespace zsys {

File::File(Native handle, std::string name, bool owned)
    : handle_(handle), name_(std::move(name)), owned_(owned) {}

File::~File() {
    if (owned_ && handle_ != NoHandle)
        CloseNative(handle_);
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, NoHandle)), name_(std::move(other.name_)),
      owned_(other.owned_), written_(other.written_) {}

File& File::operator=(File&& other) noexcept {
    // What this File held so far is closed with `taken`.
    File taken(std::move(other));
    std::swap(handle_, taken.handle_);
    std::swap(name_, taken.name_);
    std::swap(owned_, taken.owned_);
    std::swap(written_, taken.written_);
    return *this;
}

File File::Adopt(Native handle, std::string name) {
    return File(handle, std::move(name), true);
}

File File::Borrow(Native handle, std::string name) {
    return File(handle, std::move(name), false);
}

File::Native File::Release() {
    return std::exchange(handle_, NoHandle);
}

// One transfer returns at most about 2 GiB on Linux and 1 GiB here on Windows, and a
// pipe less: a whole read takes as many as it needs.
std::size_t File::Read(void* buffer, std::size_t count) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t got = ReadSome(bytes + done, count - done);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace zsys
