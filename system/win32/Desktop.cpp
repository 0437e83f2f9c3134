/*
 * Opens files through the Windows shell, shows message boxes and checks standard output, widening
 * text for the wide-character calls. The results of the shell and the message box are dropped, so
 * a caller learns of no failure.
 */
#include "system/Desktop.h"
#include "system/win32/Text.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

namespace zsys {

void ShellOpenWithoutActivation(const std::string& file, const std::string& parameters,
                                const std::string& directory, std::uintptr_t owner) {
    // Named variables keep the wide text alive while the shell call uses pointers into it.
    const std::wstring target = win32::Widen(file);
    const std::wstring arguments = win32::Widen(parameters);
    const std::wstring folder = win32::Widen(directory);
    ::ShellExecuteW(reinterpret_cast<HWND>(owner), L"open", target.c_str(),
                    arguments.empty() ? nullptr : arguments.c_str(),
                    folder.empty() ? nullptr : folder.c_str(), SW_SHOWNA);
}

bool HasStandardOutput() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // A handle may be missing, invalid or of no known type; each counts as no output.
    return output != nullptr && output != INVALID_HANDLE_VALUE &&
           ::GetFileType(output) != FILE_TYPE_UNKNOWN;
}

void ShowSystemMessage(const std::string& text, const std::string& caption, bool error) {
    ::MessageBoxW(nullptr, win32::Widen(text).c_str(), win32::Widen(caption).c_str(),
                  MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace zsys
