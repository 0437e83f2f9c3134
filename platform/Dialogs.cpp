#include "platform/Dialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

namespace {

// Windows users get the system's own open and save dialogs (its sidebar, its names
// for file types, its sizes); elsewhere Qt's dialog, which the desktop cannot replace
// with one that ignores the program's filters.
#ifdef Q_OS_WIN
constexpr bool SystemDialog = true;
#else
constexpr bool SystemDialog = false;
#endif

std::function<void(QFileDialog*)>& DialogHook() {
    static std::function<void(QFileDialog*)> hook;
    return hook;
}

struct FilterEntry {
    QString text;
    QString patterns;
};

// "text|pattern|text|pattern": a pattern may list several masks separated by ";".
QList<FilterEntry> ParseFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<FilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& mask : masks)
            mask = mask.trimmed();
        entries.append({parts.at(i), masks.join(QLatin1Char(' '))});
    }
    return entries;
}

// Qt's form of one entry; the dialog shows only the text before the masks
// (HideNameFilterDetails).
QString QtNameFilter(const FilterEntry& entry) {
    return entry.text + QStringLiteral(" (") + entry.patterns + QLatin1Char(')');
}

// 1-based position of the entry the dialog reports as selected, 0 for none. The
// dialog names it either in Qt's form or, with the details hidden, by its text.
int FilterPosition(const QList<FilterEntry>& entries, const QString& selected) {
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (selected == QtNameFilter(entries.at(i)) ||
            selected.trimmed() == entries.at(i).text.trimmed())
            return static_cast<int>(i) + 1;
    return 0;
}

QString WithoutLeadingDots(QString extension) {
    while (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    return extension;
}

// Qt's dialog keeps settings of its own (the folders visited, its column widths, its
// view) in a file that every Qt program of the user shares, and restores them in
// every dialog. This program keeps no settings and shares none: on a file system the
// dialog's settings point to a folder that can never exist, so nothing is read or
// written (the Windows registry, where they live there, cannot be pointed elsewhere).
void KeepNoDialogSettings() {
#ifndef Q_OS_WIN
    static const bool pointedAway = [] {
        // Below a device, so that no folder can ever be made there, not even by root.
        const QString nowhere = QStringLiteral("/dev/null/zandrel");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
        return true;
    }();
    Q_UNUSED(pointedAway);
#endif
}

// The dialog opens wide enough for a name of forty characters beside its size, type
// and date columns, and high enough for about twenty files, within the screen.
QSize ReadableSize(const QFileDialog* dialog) {
    const QFontMetrics metrics = dialog->fontMetrics();
    QSize size(metrics.horizontalAdvance(QLatin1Char('x')) * 120, metrics.lineSpacing() * 32);
    size = size.expandedTo(dialog->sizeHint());
    if (const QScreen* screen = dialog->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    return size;
}

// Widens the size, type and date columns to what the files shown need, and leaves
// the rest to the names.
void FitDetailColumns(QTreeView* files) {
    for (int column = 1; column < files->header()->count(); ++column)
        files->resizeColumnToContents(column);
}

// Once the dialog has listed a folder, its columns are fitted to the files shown.
void KeepDetailsReadable(QFileDialog* dialog) {
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(ReadableSize(dialog));
    auto* model = dialog->findChild<QFileSystemModel*>();
    auto* files = dialog->findChild<QTreeView*>();
    if (!model || !files)
        return;
    QHeaderView* header = files->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, files,
                     [files] { FitDetailColumns(files); });
    FitDetailColumns(files);
}

// Offering the name also selects it in the file list, and a list selection outranks
// the name box unless the box had the focus when it was changed. Keep the offer in
// the name box alone, so what ends up there is chosen.
void KeepOfferInNameBox(QFileDialog* dialog) {
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
}

} // namespace

void SetFileDialogHook(std::function<void(QFileDialog*)> hook) {
    DialogHook() = std::move(hook);
}

TFileDialog::TFileDialog(Mode mode, QWidget* owner) : mode_(mode), owner_(owner) {}

bool TFileDialog::Execute() {
    KeepNoDialogSettings();
    QPointer<QFileDialog> dialog = new QFileDialog(owner_, Title);
    dialog->setOption(QFileDialog::DontUseNativeDialog, !SystemDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    // Any name is accepted: the open dialog takes a file that does not exist yet,
    // the save dialog replaces one without asking.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (mode_ == Mode::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
    }

    const QList<FilterEntry> entries = ParseFilter(Filter);
    QStringList nameFilters;
    for (const FilterEntry& entry : entries)
        nameFilters.append(QtNameFilter(entry));
    if (!nameFilters.isEmpty()) {
        dialog->setNameFilters(nameFilters);
        if (FilterIndex >= 1 && FilterIndex <= nameFilters.size())
            dialog->selectNameFilter(nameFilters.at(FilterIndex - 1));
    }
    dialog->setDefaultSuffix(WithoutLeadingDots(DefaultExt));

    // The name last chosen is offered again, in its own folder; without one the
    // dialog starts in the current directory.
    if (!FileName.isEmpty()) {
        const QFileInfo last(FileName);
        const QDir folder = last.absoluteDir();
        dialog->setDirectory(folder.exists() ? folder.absolutePath() : QDir::currentPath());
        dialog->selectFile(last.fileName());
        if (!SystemDialog)
            KeepOfferInNameBox(dialog);
    } else {
        dialog->setDirectory(QDir::currentPath());
    }

    if (!SystemDialog) {
        KeepDetailsReadable(dialog);
        if (const auto& hook = DialogHook()) {
            // Runs inside the dialog's own loop, once the dialog is on screen.
            QTimer::singleShot(0, dialog, [dialog, hook] {
                if (dialog)
                    hook(dialog);
            });
        }
    }

    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    if (!dialog)
        return false;

    QString shownFolder = dialog->directory().absolutePath();
    if (accepted) {
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty()) {
            FileName = QFileInfo(chosen.first()).absoluteFilePath();
            shownFolder = QFileInfo(FileName).absolutePath();
        }
        const int position = FilterPosition(entries, dialog->selectedNameFilter());
        if (position > 0)
            FilterIndex = position;
    }
    delete dialog.data();

    // Like the platform's dialogs, this one leaves the process in the folder it
    // last showed; the backup names of the commands resolve against it.
    if (QDir(shownFolder).exists())
        QDir::setCurrent(shownFolder);
    return accepted;
}
