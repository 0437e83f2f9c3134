#include "platform/DisplayPath.h"
#include "rules/QuotedName.h"

#include <QDir>

QString DisplayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString MessagePath(const QString& path) {
    return QString::fromStdString(QuotedName(DisplayPath(path).toStdString()));
}
