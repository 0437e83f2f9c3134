#pragma once
#include "platform/FileUtils.h"

#include <optional>
#include <stdexcept>

// A failure of a command's own file handling (the backup, the output file). The
// commands catch it with everything else the operation raises and show their
// failure box; its cause, and the system's error behind it where there is one,
// choose the words of the status line. The text only helps whoever debugs it.
class CommandError : public std::runtime_error {
public:
    enum class Cause {
        Other,
        OutputNotMoved,   // the earlier output could not be moved to its backup name
        OutputNameTaken,  // something appeared at the output's name before it was made
        OutputNotCreated, // any other reason the output could not be made
        OutputNotWritten, // a write or the close of the output failed
    };

    explicit CommandError(const char* what, Cause cause = Cause::Other,
                          std::optional<zsys::SystemError> systemError = std::nullopt)
        : std::runtime_error(what), cause_(cause), systemError_(std::move(systemError)) {}
    Cause WhatFailed() const { return cause_; }
    const std::optional<zsys::SystemError>& SystemError() const { return systemError_; }

private:
    Cause cause_;
    std::optional<zsys::SystemError> systemError_;
};
