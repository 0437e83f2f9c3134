#pragma once
#include "system/LargeBuffer.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

// A whole file read into one buffer of its size, 64-bit sizes included. The copy
// makes the operation independent of the file from then on: another program may
// change or truncate it without touching what is being encrypted or decrypted.
class WholeFile {
public:
    // Opens the file denying writers (other readers are welcome), reads it to its end
    // and closes it. Raises CommandError when it cannot be opened, sized or read, or
    // when it shrinks while it is read; std::bad_alloc when the buffer cannot be had.
    static WholeFile Read(const QString& path);

    std::span<const std::uint8_t> Bytes() const { return {data_.Data(), size_}; }

private:
    zsys::LargeBuffer data_;
    std::size_t size_ = 0;
};
