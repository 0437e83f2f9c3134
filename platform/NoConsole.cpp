#include "platform/NoConsole.h"

#include "system/Desktop.h"

bool HasStandardOutput() {
    return zsys::HasStandardOutput();
}

void ShowTextInBox(const QString& text, const QString& caption, bool error) {
    zsys::ShowSystemMessage(text.trimmed().toStdString(), caption.toStdString(), error);
}
