#pragma once
#include "cli/BufferedFileSink.h"
#include "system/File.h"
#include "system/StagedOutput.h"
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A file the output must never land on, and how to name it in the refusal.
struct ProtectedFile {
    zsys::FileIdentity identity;
    std::string_view role; // "the input file", "the key file"
};

// Where an operation's output goes. "-" is standard output; a regular file (new,
// or existing with leave to replace it) is staged beside itself and takes its
// place on Commit; an existing device is written into directly, and so is an
// existing named pipe given `mayReplace`. A symbolic link at a regular file's name
// is itself replaced. Dropped
// without Commit, a staged file leaves no trace, while a stream keeps everything
// produced before the failure: there is no file to take back.
class OutputFile {
public:
    // Raises CliError when the output is one of `protectedFiles` or a named pipe
    // without `mayReplace`, SystemError when it exists without `mayReplace` or cannot
    // be created.
    OutputFile(const std::string& path, bool mayReplace,
               std::span<const ProtectedFile> protectedFiles);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    OutputSink& Sink() { return *sink_; }
    // Whether the output is written straight into a terminal.
    bool IsTerminal() const { return stream_.IsOpen() && stream_.IsTerminal(); }
    const std::string& Name() const { return name_; }
    void Commit();

private:
    void OpenStream(const std::string& path, zsys::FileKind kind, bool mayReplace);

    std::string name_;
    std::optional<zsys::StagedOutput> staged_;
    zsys::File stream_; // standard output, or a device or pipe we opened
    std::optional<BufferedFileSink> sink_;
    bool committed_ = false;
};
