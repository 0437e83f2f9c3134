#pragma once
#include <QString>

class QPushButton;
class TVuvirOvuzM;

// Marks one encryption or decryption of the main window as running, from its
// backup to its last box. While any runs, the encrypt and decrypt buttons are
// disabled (the other controls keep working; the focus they had rests on the
// progress bar), the status line shows what runs and
// that Esc cancels it, and a request to close the window is held back (the line
// then says so). When the last one ends the buttons come back, the focus returns
// to the button that started it, a cancel request is forgotten, the status line
// shows the ending status until the pointer moves onto another control, or else the
// hint under the pointer again, and a held-back close is carried out from the
// event loop.
class OperationScope {
public:
    // `operation` names what runs, as the status line says it: "加密" or "解密".
    OperationScope(TVuvirOvuzM& window, QPushButton* startedBy, const QString& operation);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    // Shown on the status line when this operation ends.
    void EndWithStatus(const QString& status) { endStatus_ = status; }
    // The work has stopped and only its failure box is left: from now on the status
    // line no longer says that it runs and can be cancelled.
    void Stopped();

private:
    void ShowStatusAfterwards();

    TVuvirOvuzM& window_;
    QPushButton* startedBy_;
    QString outerOperation_;
    QString endStatus_;
};
