#pragma once
#include "streams/FileInputSource.h"
#include "system/File.h"
#include <cstdint>
#include <optional>
#include <string>

// The input of an operation, read in windows as the engine asks for it, with read()
// (never mapped, so a file cut short under the tool cannot crash it), under a shared
// lock: other readers are welcome, a writer holding the file is refused. A regular
// file is read for the size it had as reading began; standard input, pipes, FIFOs
// and a file whose size is reported as 0 (/proc/version) to their end. A named device is refused
// (it may never end). The constructor only opens and checks, so that a missing input is reported
// before anything else happens; a named FIFO is only looked at then, and opened by Start, which
// waits for its writer as any reader of a pipe does.
class InputData {
public:
    // `path` "-" is standard input. Raises SystemError.
    explicit InputData(const std::string& path);

    // Opens a named FIFO, waiting for its writer, and readies the reading. The
    // source's reads raise SystemError when they fail or a regular file turns out
    // shorter than it was when reading began (another program cut it meanwhile).
    void Start();
    InputSource& Source() { return *source_; }
    // The regular file's size, or -1 for a stream.
    std::int64_t AnnouncedSize() const { return source_->AnnouncedSize(); }
    // Set when the input is a regular file or a named FIFO, so that an output onto it
    // can be refused.
    std::optional<zsys::FileIdentity> Identity() const { return identity_; }
    bool IsTerminal() const { return file_.IsOpen() && file_.IsTerminal(); }
    const std::string& Name() const { return name_; }

private:
    void Check();

    std::string name_;
    bool named_;                            // not standard input
    std::optional<std::string> fifoToOpen_; // a named FIFO, until Start opens it
    zsys::File file_;
    bool regular_ = false;
    std::optional<zsys::FileIdentity> identity_;
    std::optional<FileInputSource> source_;
};
