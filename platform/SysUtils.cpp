#include "platform/SysUtils.h"

#include "platform/Exception.h"
#include "rules/StrToInt.h"
#include "system/Cores.h"

QString IntToStr(std::int64_t value) {
    return QString::number(value);
}

int StrToInt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<size_t>(utf8.size()));
    if (const auto value = TryStrToInt(bytes))
        return *value;
    throw EConvertError(QString::fromStdString(InvalidIntegerMessage(bytes)));
}

QString ExtractFilePath(const QString& path) {
    for (qsizetype i = path.size(); i > 0; --i) {
        const QChar c = path.at(i - 1);
        if (c == u'/' || c == u'\\' || c == u':')
            return path.left(i);
    }
    return QString();
}

unsigned CPUCount() {
    return zsys::UsableCores();
}
