#pragma once
#include <QString>

// Windows only: a GUI program there has no console. Whether standard output leads
// anywhere (a command line that redirected it), and else a box for what would
// have been printed, titled `caption`, with an error icon for an error.
bool HasStandardOutput();
void ShowTextInBox(const QString& text, const QString& caption, bool error);
