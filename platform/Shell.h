#pragma once
#include <QString>
#include <functional>

// "open" on `file`: an executable regular file is started detached in `directory`
// (the current one when empty) with `parameters` split at blanks; any other file is
// opened in the user's associated viewer. Never waits; every failure is ignored.
// On Windows the shell does both, with the application's window as owner and show
// command 8 (SW_SHOWNA: shown, not activated). Elsewhere a window owner and a show
// command have no meaning: the program's window is its own, and it decides how it
// shows.
void ShellExecuteA(const QString& verb, const QString& file, const QString& parameters,
                   const QString& directory);

// Tests: replaces the associated-viewer open (the path that would be opened).
void SetDocumentOpener(std::function<void(const QString& path)> opener);

// Directory of the running program, with its trailing separator.
QString ProgramDirectory();
// Tests: point the program directory elsewhere; an empty string restores it.
void SetProgramDirectoryOverride(const QString& directory);

// A program started in its own folder (from a Start-menu link for every user, by a
// double-click in Explorer) moves to the user's Documents, where its dialogs then
// start: a program folder under Program Files is no place to save. Started anywhere
// else, or without a Documents folder, the current folder stays.
void LeaveProgramDirectory();

// Starts "Pellivox.exe" from the program directory with `arguments` when it is an
// executable regular file there; silent when it is missing, a directory or no
// program. It is never handed to a viewer.
void LaunchCompanion(const QString& arguments);
