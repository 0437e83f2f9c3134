#pragma once
#include <stdexcept>
#include <string>

// Every failure of the engine is raised as this type. The message says what
// failed and where (file, offset, byte); the window shows its own fixed texts,
// the command-line tool prints the message.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
