#include "platform/ExecutablePath.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <unistd.h>

QString RealExecutablePath() {
    // The kernel's link names the executable itself, whatever link or relative
    // name the program was started by.
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer)
        return QFile::decodeName(QByteArray(buffer, static_cast<int>(length)));
    const QString fallback = QCoreApplication::applicationFilePath();
    const QString canonical = QFileInfo(fallback).canonicalFilePath();
    return canonical.isEmpty() ? fallback : canonical;
}
