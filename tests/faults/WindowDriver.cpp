/*
 * Operates the main window through the handlers that its message boxes and file dialogs are routed
 * to. BoxRecorder answers boxes for as long as it lives, while the choosing functions install a
 * dialog hook for one double click, let it fill in the path, and check what arrived in the field.
 */
#include "WindowDriver.h"

#include "platform/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

BoxRecorder::BoxRecorder(std::function<void(const QString&)> onBox) : onBox_(std::move(onBox)) {
    SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        // Recorded before the callback runs, so a callback that looks at texts finds this box in
        // it.
        texts.append(request.text);
        if (onBox_)
            onBox_(request.text);
        return IDOK;
    });
}

BoxRecorder::~BoxRecorder() {
    // The handler holds a pointer to this object and must not outlive it.
    SetMessageBoxHandler(nullptr);
}

namespace {

bool ChooseThroughDialog(TLabeledEdit* field, const std::function<void()>& doubleClick,
                         const QString& path) {
    int answered = 0;
    SetFileDialogHook([&](QFileDialog* dialog) {
        ++answered;
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    doubleClick();
    // The hook refers to local variables, so it is removed before they go out of scope.
    SetFileDialogHook(nullptr);
    // Exactly one dialog must have come up, and the field must hold the absolute form of the path,
    // even if a relative one was typed.
    return answered == 1 && field->text() == QFileInfo(path).absoluteFilePath();
}

// A path that does not exist yet counts as plain, so a new output can be chosen through the
// dialog.
bool IsPlainPath(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

bool Choose(TLabeledEdit* field, const std::function<void()>& doubleClick, const QString& path,
            const QString& placeholder) {
    if (IsPlainPath(path))
        return ChooseThroughDialog(field, doubleClick, path);
    if (!ChooseThroughDialog(field, doubleClick, placeholder))
        return false;
    // Must follow the dialog, which would otherwise overwrite this text with the placeholder's
    // path.
    field->setText(path);
    return true;
}

} // namespace

bool ChooseKey(TVuvirOvuzM& window, const QString& path) {
    return ChooseThroughDialog(
        window.LabeledEdit3, [&] { window.LabeledEdit3DblClick(nullptr); }, path);
}

bool ChooseInput(TVuvirOvuzM& window, const QString& path) {
    return ChooseThroughDialog(
        window.LabeledEdit2, [&] { window.LabeledEdit2DblClick(nullptr); }, path);
}

bool ChooseOutput(TVuvirOvuzM& window, const QString& path) {
    return ChooseThroughDialog(
        window.LabeledEdit4, [&] { window.LabeledEdit4DblClick(nullptr); }, path);
}

bool ChooseFiles(TVuvirOvuzM& window, const QString& key, const QString& input,
                 const QString& output, const QString& placeholder) {
    // The && chain fixes the order and opens no further dialog after a failed choice.
    return Choose(
               window.LabeledEdit3, [&] { window.LabeledEdit3DblClick(nullptr); }, key,
               placeholder) &&
           Choose(
               window.LabeledEdit2, [&] { window.LabeledEdit2DblClick(nullptr); }, input,
               placeholder) &&
           Choose(
               window.LabeledEdit4, [&] { window.LabeledEdit4DblClick(nullptr); }, output,
               placeholder);
}
