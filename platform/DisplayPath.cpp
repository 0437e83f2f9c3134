/*
 * Rewrites forward slashes as backslashes on Windows; elsewhere the text comes back unchanged.
 */
#include "platform/DisplayPath.h"

#include <QDir>

QString DisplayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}
