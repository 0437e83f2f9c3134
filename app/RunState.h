#pragma once
#include <QString>

// What the main window knows of its running encryptions and decryptions, in one
// place. Runs nest: one started from inside another's event pump runs to its end
// before the outer one goes on. So the state is how many are on, which one works
// now (the innermost whose work has not stopped), and two requests that hold for
// the whole nest until its last run ends: cancel (Esc) and close.
class RunState {
public:
    bool IsRunning() const { return runs_ > 0; }
    bool IsCancelRequested() const { return cancelRequested_; }
    bool IsCloseRequested() const { return closeRequested_; }
    // "加密" or "解密" while one works; empty when none does.
    const QString& Working() const { return working_; }
    // The status line while one works: what works, and what Esc does. Empty otherwise.
    QString Status() const;

    // Each counts only while a run is on; without one nothing changes (false).
    bool RequestCancel();
    bool RequestClose();

    // A run starts. Returns the operation that worked around it (empty when none),
    // which Stop and End hand back.
    QString Start(const QString& operation);
    // The run's work is over and only its box is left: the outer one works again.
    void Stop(const QString& outer) { working_ = outer; }
    struct Ending {
        bool last = false;           // no run is on any more
        bool closeRequested = false; // ... and a close waited for it
    };
    // The run ends. With the last one both requests are over.
    Ending End(const QString& outer);

private:
    int runs_ = 0;
    QString working_;
    bool cancelRequested_ = false;
    bool closeRequested_ = false;
};
