#pragma once
#include <string>
#include <vector>

namespace zsys {

// The program's arguments after its name, as UTF-8. On POSIX these are argv as
// given; on Windows the UTF-16 command line, since argv there is in the ANSI code
// page and loses every character outside it.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace zsys
