#pragma once
#include <QString>

// A path as the user reads it, wherever one meets the user (a field, a box): in the
// platform's own spelling, with backslashes on Windows. Only what is shown changes;
// the layers below take a path in either spelling.
QString DisplayPath(const QString& path);
