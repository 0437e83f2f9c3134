#pragma once
#include "BufferedFileSink.h"
#include "FileIdentity.h"
#include "StagedFile.h"
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A file the output must never land on, and how to name it in the refusal.
struct ProtectedFile {
    FileIdentity identity;
    std::string_view role; // "the input file", "the key file"
};

// Where an operation's output goes. "-" is standard output; a regular file (new,
// or existing with leave to replace it) is staged beside itself and takes its
// place on Commit; an existing device or pipe is written into directly. Dropped
// without Commit, a staged file leaves no trace.
class OutputFile {
public:
    // Raises CliError when the output is one of `protectedFiles`, exists without
    // `mayReplace`, or cannot be created.
    OutputFile(const std::string& path, bool mayReplace,
               std::span<const ProtectedFile> protectedFiles);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    OutputSink& Sink() { return *sink_; }
    const std::string& Name() const { return name_; }
    void Commit();

private:
    std::string name_;
    std::optional<StagedFile> staged_;
    int directFd_ = -1; // a device or pipe we opened ourselves
    std::optional<BufferedFileSink> sink_;
};
