#pragma once

class QObject;

// Qt's own texts (the buttons of the boxes, the file dialog's labels) in Simplified
// Chinese, like the rest of the program, whatever the user's locale. The
// translator is owned by `owner`. Missing translation files leave Qt's English.
void InstallChineseQtTranslations(QObject* owner);
