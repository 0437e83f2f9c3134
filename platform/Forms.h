#pragma once
#include <QMainWindow>
#include <functional>

class QMenuBar;

using TObject = QObject;

enum TCloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// A top-level window with a client area laid out in pixels. A menu bar, when set,
// sits above the client area; the client size excludes it.
//
// Closing asks OnClose for a close action (caHide to begin with): caNone keeps the
// form open, caHide hides it, caMinimize minimises it, caFree hides it and deletes
// it once control is back in the event loop.
class TForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm(QWidget* owner);
    ~TForm() override;

    QWidget* Client() const { return client_; }
    // Fixes the client area at this size; the window cannot be resized. An inner
    // border of `borderWidth` pixels in the form's colour lies around the client area,
    // outside it and below the menu bar.
    void SetClientSize(int width, int height, int borderWidth = 0);
    void SetMenu(QMenuBar* menu);
    // Opens centred on the desktop: the whole window with its frame, once the window
    // system has put a frame around it, and its inside until then.
    void CentreOnDesktop();

    // Shows the form modally (the program's other windows disabled) and returns
    // when it closes. A close action of caFree is queued only, as the class
    // library does during a modal showing: the caller destroys the form.
    // Returns mrCancel when the form was closed, or what ended it with EndModal.
    int ShowModal();
    bool IsShownModal() const { return modal_; }
    // Ends a modal showing with `result` (as setting the modal result does).
    void EndModal(int result);

    std::function<void()> OnShow;
    std::function<void(TCloseAction&)> OnClose;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LeaveModalLoop();

    void MoveToDesktopCentre();

    // Declared, and so set, before the widgets below: making them sends this form
    // events, which event() answers by reading these.
    bool centreWithFrame_ = false; // still to be centred once the frame is known
    bool modal_ = false;
    class QEventLoop* modalLoop_ = nullptr;
    int modalResult_ = mrNone;
    QWidget* inside_; // the client area and the inner border around it
    QWidget* client_;
};
