#pragma once
#include "streams/FileInputSource.h"
#include "system/File.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The input of an operation, read in windows as the engine asks for it, with read()
// (never mapped, so a file cut short under the tool cannot crash it), under a shared
// lock: other readers are welcome, a writer holding the file is refused. A regular
// file is read for the size it had as reading began; standard input, pipes and FIFOs
// to their end. A named device is refused (it may never end), and a named FIFO is
// opened without waiting for a writer. The constructor only opens and checks, so
// that a missing input is reported before anything else happens; Start makes sure
// a FIFO has a writer and readies the reading.
class InputData {
public:
    // `path` "-" is standard input. Raises SystemError.
    explicit InputData(const std::string& path);

    // Raises SystemError for a named FIFO without a writer. The source's reads raise
    // it when they fail or a regular file turns out shorter than it was when reading
    // began (another program cut it meanwhile).
    void Start();
    InputSource& Source() { return *source_; }
    // The regular file's size, or -1 for a stream.
    std::int64_t AnnouncedSize() const { return source_->AnnouncedSize(); }
    // Set when the input is a regular file, so that an output onto it can be refused.
    std::optional<zsys::FileIdentity> Identity() const { return identity_; }
    const std::string& Name() const { return file_.Name(); }

private:
    bool FifoHasAWriter(std::vector<std::uint8_t>& probe);

    zsys::File file_;
    bool regular_ = false;
    bool namedFifo_ = false; // opened non-blocking; cleared once a writer is known
    std::optional<zsys::FileIdentity> identity_;
    std::optional<FileInputSource> source_;
};
