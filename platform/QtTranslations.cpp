#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

bool Install(QTranslator* translator, bool loaded) {
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    return loaded;
}

} // namespace

UiLanguage UiLanguageFor(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty())
        return UiLanguage::Chinese;
    const QString first = uiLanguages.first();
    if (first.isEmpty() || first == QLatin1String("C") || first == QLatin1String("POSIX"))
        return UiLanguage::Chinese;
    // The language subtag, whatever script and territory follow ("zh-Hant-TW").
    const QString language = first.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    return language.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0 ? UiLanguage::Chinese
                                                                           : UiLanguage::English;
}

UiLanguage SystemUiLanguage() {
    return UiLanguageFor(QLocale::system().uiLanguages());
}

UiLanguage InstallTranslations(QObject* owner, UiLanguage language) {
    if (language == UiLanguage::English) {
        auto* program = new QTranslator(owner);
        if (Install(program, program->load(QStringLiteral(":/i18n/zandrel_en.qm"))))
            return UiLanguage::English;
    }
    auto* qt = new QTranslator(owner);
    Install(qt, qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    return UiLanguage::Chinese;
}
