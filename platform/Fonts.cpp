#include "platform/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QString>
#include <QStringList>

void InstallFontSubstitutions() {
    // The layout names the fonts of the desktop it was drawn on. Windows has them
    // under their English names as well (a system whose language is not Chinese
    // knows only those); elsewhere map them to the free AR PL Song (Ming) and Kai
    // faces, simplified-Chinese cut first, and to the common CJK faces where those
    // are missing.
    QFont::insertSubstitutions(
        QStringLiteral("宋体"),
        {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("AR PL UMing CN"),
         QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing HK"),
         QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(QStringLiteral("楷体_GB2312"),
                               {QStringLiteral("KaiTi_GB2312"), QStringLiteral("KaiTi"),
                                QStringLiteral("楷体"), QStringLiteral("AR PL UKai CN"),
                                QStringLiteral("AR PL UKai TW"), QStringLiteral("AR PL UKai HK"),
                                QStringLiteral("AR PL UMing CN"),
                                QStringLiteral("Noto Serif CJK SC")});
}

void InstallUserInterfaceFont() {
    QFont font = QApplication::font();
    // Windows' own Chinese UI face first, under both its names, then the Linux ones.
    font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("AR PL UMing CN")});
    QApplication::setFont(font);
}
