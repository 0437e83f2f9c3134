// The window's English as app/translations/zandrel_en.ts holds it: every text has
// a translation that keeps what the program relies on in it, and the program
// carries the compiled file.
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

struct Message {
    QString context;
    QString source;
    QString translation;
    bool finished = true;
};

QList<Message> ReadMessages(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            messages.append({context, {}, {}, true});
        } else if (xml.name() == QLatin1String("source") && !messages.isEmpty()) {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && !messages.isEmpty()) {
            messages.last().finished = xml.attributes().value("type").isEmpty();
            messages.last().translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

std::string Quoted(const Message& message) {
    return (message.context + QStringLiteral(": \"") + message.source + QStringLiteral("\""))
        .toStdString();
}

QStringList Placeholders(const QString& text) {
    QStringList found;
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.append(match.captured());
    found.sort();
    return found;
}

// A menu caption's accelerator, as "&H." begins one; empty for other texts.
QString Accelerator(const QString& text) {
    static const QRegularExpression accelerator(QStringLiteral("^&[A-Z]\\."));
    return accelerator.match(text).captured();
}

// The patterns of a file dialog's filter ("shown|pattern|shown|pattern"); empty
// for other texts.
QStringList FilterPatterns(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < 2 || parts.size() % 2 != 0)
        return {};
    QStringList patterns;
    for (qsizetype i = 1; i < parts.size(); i += 2)
        patterns.append(parts[i]);
    return patterns;
}

const QString TsFile = QStringLiteral(ZANDREL_TS_FILE);

TEST(TranslationFile, EveryTextHasItsEnglish) {
    const QList<Message> messages = ReadMessages(TsFile);
    ASSERT_FALSE(messages.isEmpty());
    for (const Message& message : messages) {
        EXPECT_TRUE(message.finished) << "unfinished: " << Quoted(message);
        EXPECT_FALSE(message.translation.trimmed().isEmpty())
            << "untranslated: " << Quoted(message);
    }
}

TEST(TranslationFile, KeepsWhatTheProgramReliesOn) {
    for (const Message& message : ReadMessages(TsFile)) {
        const QString& english = message.translation;
        EXPECT_EQ(Placeholders(english), Placeholders(message.source)) << Quoted(message);
        EXPECT_EQ(Accelerator(english), Accelerator(message.source)) << Quoted(message);
        EXPECT_EQ(FilterPatterns(english), FilterPatterns(message.source)) << Quoted(message);
        // The intro text and the motto begin with four blanks; a text that begins
        // with a line break or a blank keeps it.
        EXPECT_EQ(english.size() - english.trimmed().size() > 0,
                  message.source.size() - message.source.trimmed().size() > 0)
            << Quoted(message);
        // The English window shows no Chinese (the program's name and Qt's texts aside).
        static const QRegularExpression han(QStringLiteral("\\p{Han}"));
        EXPECT_FALSE(han.match(english).hasMatch()) << Quoted(message);
    }
}

TEST(TranslationFile, ProgramCarriesItCompiled) {
    // The resource the program loads in English, with every text of the file in it.
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/zandrel_en.qm")));
    for (const Message& message : ReadMessages(TsFile)) {
        EXPECT_EQ(translator.translate(message.context.toUtf8().constData(),
                                       message.source.toUtf8().constData()),
                  message.translation)
            << Quoted(message);
    }
}

} // namespace
