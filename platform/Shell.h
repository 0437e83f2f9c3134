#pragma once
#include <QString>
#include <functional>

class QWidget;

inline constexpr int SW_SHOWNA = 8;

// "open" on `file`: an executable is started detached with `parameters` split at
// blanks; any other file is opened in the user's associated viewer. Never waits;
// every failure is ignored.
void ShellExecuteA(QWidget* owner, const QString& verb, const QString& file,
                   const QString& parameters, const QString& directory, int show);

// Tests: replaces the associated-viewer open (the path that would be opened).
void SetDocumentOpener(std::function<void(const QString& path)> opener);

// Directory of the running program, with its trailing separator.
QString ProgramDirectory();
// Tests: point the program directory elsewhere; an empty string restores it.
void SetProgramDirectoryOverride(const QString& directory);

// Starts "Pellivox.exe" from the program directory with `arguments` when it is a
// regular file there; silent when it is missing or a directory.
void LaunchCompanion(const QString& arguments);
