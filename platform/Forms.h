#pragma once
#include <QMainWindow>
#include <functional>

class QMenuBar;

using TObject = QObject;

enum TCloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

// A top-level window with a client area laid out in pixels. A menu bar, when set,
// sits above the client area; the client size excludes it.
class TForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm(QWidget* owner);

    QWidget* Client() const { return client_; }
    void SetClientSize(int width, int height);
    void SetMenu(QMenuBar* menu);

    // Shows the form modally (the program's other windows disabled) and returns
    // when it closes. A close action of caFree is queued only, as the class
    // library does during a modal showing: the caller destroys the form.
    int ShowModal();
    bool IsShownModal() const { return modal_; }

    std::function<void()> OnShow;
    std::function<void(TCloseAction&)> OnClose;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* client_;
    bool modal_ = false;
    class QEventLoop* modalLoop_ = nullptr;
};
