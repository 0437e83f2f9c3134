#pragma once
#include <QString>

// A path as the user reads it, wherever one meets the user (a field, a box): in the
// platform's own spelling, with backslashes on Windows. Only what is shown changes;
// the layers below take a path in either spelling.
QString DisplayPath(const QString& path);

// A path inside a message (a box, a line on standard error): as DisplayPath shows it,
// and quoted the way GNU tools quote it where it holds a line break, an escape or
// another control character, so that it can neither split the message nor act on a
// terminal; any other path as it is. Never for a field, whose text is the path
// itself and must stay what the commands open.
QString MessagePath(const QString& path);
