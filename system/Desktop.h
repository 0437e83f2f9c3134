#pragma once
#include <cstdint>
#include <string>

// What a desktop program asks of Windows' shell and user interface, below Qt. Windows
// only (system/win32/Desktop.cpp): elsewhere the platform layer does these itself.
namespace zsys {

// Asks the shell to "open" `file` (a program started, a document opened in its
// associated viewer) with `parameters` as one string and `directory` as its working
// folder (none when empty), shown without taking the activation (SW_SHOWNA), with the
// window `owner` (a native window handle, 0 for none) owning any message of the
// shell's. Never waits; a refusal is ignored.
void ShellOpenWithoutActivation(const std::string& file, const std::string& parameters,
                                const std::string& directory, std::uintptr_t owner);

// Whether standard output leads anywhere: a GUI program started from Explorer or a
// console has none, unless its command line redirected it.
bool HasStandardOutput();

// The system's own message box, owned by no window, with an error or an information
// icon and an OK button; returns once it is closed.
void ShowSystemMessage(const std::string& text, const std::string& caption, bool error);

} // namespace zsys
