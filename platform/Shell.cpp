#include "platform/Shell.h"

#include "platform/Application.h"
#include "platform/ExecutablePath.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace {

std::function<void(const QString&)>& DocumentOpener() {
    static std::function<void(const QString&)> opener;
    return opener;
}

QString& ProgramDirectoryOverride() {
    static QString directory;
    return directory;
}

QString WithTrailingSeparator(const QString& directory) {
    return directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
}

} // namespace

void ShellExecuteA(QWidget*, const QString& verb, const QString& file, const QString& parameters,
                   const QString& directory, int) {
    if (!verb.isEmpty() && verb != QLatin1String("open"))
        return;
    const QFileInfo target(file);
    if (target.isFile() && target.isExecutable()) {
        // Started on its own: the program keeps no handle and never waits for it.
        QProcess::startDetached(file, parameters.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                                directory);
        return;
    }
    if (const auto& opener = DocumentOpener()) {
        opener(file);
        return;
    }
    // The desktop's viewer for the file's type; a refusal is not reported.
    QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath()));
}

void SetDocumentOpener(std::function<void(const QString& path)> opener) {
    DocumentOpener() = std::move(opener);
}

QString ProgramDirectory() {
    if (!ProgramDirectoryOverride().isEmpty())
        return WithTrailingSeparator(ProgramDirectoryOverride());
    const QString program = Application ? Application->ExeName() : RealExecutablePath();
    return program.left(program.lastIndexOf(QLatin1Char('/')) + 1);
}

void SetProgramDirectoryOverride(const QString& directory) {
    ProgramDirectoryOverride() = directory;
}

void LaunchCompanion(const QString& arguments) {
    const QString companion = ProgramDirectory() + QStringLiteral("Pellivox.exe");
    // A directory of that name counts as missing; so does anything but a file.
    if (!QFileInfo(companion).isFile())
        return;
    ShellExecuteA(Application ? Application->Handle() : nullptr, QStringLiteral("open"), companion,
                  arguments, QString(), SW_SHOWNA);
}
