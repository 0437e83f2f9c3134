// --help, --version and a wrong argument on Windows, where the window has no console.
// Apart from the rest of the program so that windows.h, which renames MessageBox and
// DeleteFile, meets none of its own functions.
#include "app/WindowCommandLine.h"

#include <windows.h>

bool HasStandardOutput() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return output != nullptr && output != INVALID_HANDLE_VALUE &&
           ::GetFileType(output) != FILE_TYPE_UNKNOWN;
}

void ShowCommandLineBox(const QString& text, bool error) {
    const std::wstring shown = text.trimmed().toStdWString();
    ::MessageBoxW(nullptr, shown.c_str(), L"zandrel",
                  MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}
