#pragma once
#include <QString>
#include <cstdint>

QString IntToStr(std::int64_t value);
// Raises EConvertError "'<text>' is not a valid integer value" (the text rule of rules/StrToInt.h).
int StrToInt(const QString& text);
// The path cut after its last separator ("/", "\" or ":"), separator kept.
QString ExtractFilePath(const QString& path);
// The processor cores this program may run on (its affinity and CPU quota), at least 1.
unsigned CPUCount();
