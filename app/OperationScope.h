#pragma once

class TVuvirOvuzM;

// Marks one encryption or decryption of the main window as running, from its
// backup to its last box. While any runs, the encrypt and decrypt buttons are
// disabled (the other controls keep working) and a request to close the window is
// held back; when the last one ends the buttons come back, and a held-back close
// is carried out from the event loop.
class OperationScope {
public:
    explicit OperationScope(TVuvirOvuzM& window);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    TVuvirOvuzM& window_;
};
