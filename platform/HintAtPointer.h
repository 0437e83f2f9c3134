#pragma once
#include <QPoint>
#include <QString>

// The long hint for the place `globalPosition` on the screen: the first non-empty
// hint met walking outward from the widget there (disabled widgets and labels
// count) to its window. Empty over a menu bar, while a menu is open, outside the
// program's windows, or when no widget on the way has a hint.
QString LongHintAt(const QPoint& globalPosition);
