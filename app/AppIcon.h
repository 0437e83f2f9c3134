#pragma once
// The program's icon, the same pictures the desktop's icon theme gets, from the
// resources (register them first), and its id on the desktop.
#include <QIcon>
#include <QSize>
#include <QString>

inline const QString DesktopFileName = QStringLiteral("org.zandrel.Zandrel");

inline QIcon ZandrelIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}
