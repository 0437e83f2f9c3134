#pragma once
#include <stdexcept>

// A failure of a command's own file handling (the backup, the output file, the input
// file). The commands catch it with everything else the operation raises and show
// their failure box; the text only helps whoever debugs it.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
