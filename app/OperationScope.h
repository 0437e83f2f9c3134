#pragma once
#include <QString>

class TVuvirOvuzM;

// Marks one encryption or decryption of the main window as running, from its
// backup to its last box. While any runs, the encrypt and decrypt buttons are
// disabled (the other controls keep working), the status line shows what runs and
// that Esc cancels it, and a request to close the window is held back. When the
// last one ends the buttons come back, a cancel request is forgotten, the status
// line shows the ending status, or else the hint under the pointer again, and a
// held-back close is carried out from the event loop.
class OperationScope {
public:
    OperationScope(TVuvirOvuzM& window, const QString& runningStatus);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    // Shown on the status line when this operation ends, until the hint changes.
    void EndWithStatus(const QString& status) { endStatus_ = status; }
    // The work has stopped and only its failure box is left: from now on the status
    // line no longer says that it runs and can be cancelled.
    void Stopped();

private:
    void ShowStatusAfterwards();

    TVuvirOvuzM& window_;
    QString outerStatus_;
    QString endStatus_;
};
