#pragma once
// Drives the real main window for the fault tests: fields filled through their real
// file dialogs, boxes answered with OK and recorded.
#include "Unit1.h"
#include "platform/MessageBox.h"

#include <QString>
#include <QStringList>
#include <functional>

// Records the text of every box while it lives, and answers each with OK.
class BoxRecorder {
public:
    explicit BoxRecorder(std::function<void(const QString&)> onBox = {});
    ~BoxRecorder();
    QStringList texts;

private:
    std::function<void(const QString&)> onBox_;
};

// The next file dialog of the window gets `path` typed into its name box and OK.
// Returns false when no dialog came up or the field did not take the path.
bool ChooseKey(TVuvirOvuzM& window, const QString& path);
bool ChooseInput(TVuvirOvuzM& window, const QString& path);
bool ChooseOutput(TVuvirOvuzM& window, const QString& path);

// Chooses the three files through the dialogs in the order key, input, output, so
// that the current directory ends in the output's folder. A path that a file dialog
// would not hand back as it is (a folder, a device, a FIFO) is typed into its field
// by hand after a placeholder was chosen through the dialog: the flags stay set and
// the commands use the text as it stands.
bool ChooseFiles(TVuvirOvuzM& window, const QString& key, const QString& input,
                 const QString& output, const QString& placeholder);
