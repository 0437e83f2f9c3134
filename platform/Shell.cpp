#include "platform/Shell.h"

#include "platform/Application.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#ifdef Q_OS_WIN
#include "system/Desktop.h"

#include <QWidget>
#endif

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

bool IsProgram(const QFileInfo& file) {
    return file.isFile() && file.isExecutable();
}

#ifdef Q_OS_WIN
// The shell starts a program and opens a document in its viewer alike, shown
// without taking the activation from the window (SW_SHOWNA), owned by the
// application's window. The parameters reach a program as one string, as given.
void ShellOpen(const QString& file, const QString& parameters, const QString& directory) {
    const std::uintptr_t owner =
        Application ? static_cast<std::uintptr_t>(Application->Handle()->winId()) : 0;
    zsys::ShellOpenWithoutActivation(QDir::toNativeSeparators(file).toStdString(),
                                     parameters.toStdString(),
                                     QDir::toNativeSeparators(directory).toStdString(), owner);
}
#endif

// Started on its own: the program keeps no handle and never waits for it.
void StartProgram(const QString& program, const QString& parameters, const QString& directory) {
#ifdef Q_OS_WIN
    ShellOpen(program, parameters, directory);
#else
    QProcess::startDetached(program, parameters.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                            directory);
#endif
}

} // namespace

void ShellExecuteA(const QString& verb, const QString& file, const QString& parameters,
                   const QString& directory) {
    if (!verb.isEmpty() && verb != QLatin1String("open"))
        return;
    const QFileInfo target(file);
    if (IsProgram(target)) {
        StartProgram(file, parameters, directory);
        return;
    }
    if (const auto& opener = DocumentOpener()) {
        opener(file);
        return;
    }
    // The desktop's viewer for the file's type; a refusal is not reported.
#ifdef Q_OS_WIN
    ShellOpen(target.absoluteFilePath(), QString(), directory);
#else
    QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath()));
#endif
}

void SetDocumentOpener(std::function<void(const QString& path)> opener) {
    DocumentOpener() = std::move(opener);
}

QString ProgramDirectory() {
    if (!ProgramDirectoryOverride().isEmpty())
        return WithTrailingSeparator(ProgramDirectoryOverride());
    const QString program =
        Application ? Application->ExeName() : QCoreApplication::applicationFilePath();
    return program.left(program.lastIndexOf(QLatin1Char('/')) + 1);
}

void SetProgramDirectoryOverride(const QString& directory) {
    ProgramDirectoryOverride() = directory;
}

void LeaveProgramDirectory() {
    // QDir compares the folders themselves, in the file system's case rules.
    if (QDir(QDir::currentPath()) != QDir(ProgramDirectory()))
        return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        QDir::setCurrent(documents);
}

void LaunchCompanion(const QString& arguments) {
    const QString companion = ProgramDirectory() + QStringLiteral("Pellivox.exe");
    // A directory of that name counts as missing; so does a file that cannot be run,
    // which the viewer must never get in its place.
    if (IsProgram(QFileInfo(companion)))
        StartProgram(companion, arguments, QString());
}
