/*
 * Splits the process's own UTF-16 command line, ignoring the parameters, and skips the program
 * name at index 0. A failed split gives an empty list.
 */
#include "system/Arguments.h"
#include "system/win32/Text.h"
#include <windows.h>
// Needs the types <windows.h> defines first.
#include <shellapi.h>

namespace zsys {

std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int index = 1; wide != nullptr && index < count; ++index)
        arguments.push_back(win32::Narrow(wide[index]));
    ::LocalFree(wide);
    return arguments;
}

} // namespace zsys
