#pragma once
#include <QStringList>

class QObject;

// The window speaks Simplified Chinese or English. Chinese is the language of its
// own texts, so a machine without a language of its own sees no change.
enum class UiLanguage { Chinese, English };

// Chinese when the first of the user's interface languages (as QLocale names them:
// "zh-CN", "en", "C"...) is Chinese, and when there is none or it is the C or POSIX
// locale; English for every other language.
UiLanguage UiLanguageFor(const QStringList& uiLanguages);
// From QLocale::system().uiLanguages(): on Linux LANGUAGE, then LC_ALL, LC_MESSAGES
// and LANG; on Windows the user's display language.
UiLanguage SystemUiLanguage();

// Installs the translators for `language`, owned by `owner`. Chinese: Qt's own
// texts (the buttons of the boxes, the file dialog's labels) from Qt's qtbase_zh_CN;
// a missing file leaves Qt's English. English: the program's translation, which the
// program carries as the resource :/i18n/zandrel_en.qm; Qt's texts are English
// already. A program built without that resource stays wholly Chinese. Returns
// the language the window then speaks.
UiLanguage InstallTranslations(QObject* owner, UiLanguage language);
