#pragma once
#include <QString>
#include <functional>

class QWidget;
// The window that owns a box (the name HWND is taken by Qt on Windows).
using OwnerWindow = QWidget*;

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// Box owned by `owner`. With Application->Handle() as owner the main window stays
// usable while the box is open; with a form as owner that form is disabled. Either
// way the call returns only when the box is closed. A lone carriage return in the
// text is shown as a line break.
int MessageBoxA(OwnerWindow owner, const QString& text, const QString& caption, unsigned flags);

// How wide a window must be for the window manager to show `title` whole in its
// title bar, beside the bar's icon and buttons; at most the screen's width.
class QScreen;
int TitleBarWidthFor(const QString& title, const QScreen* shownOn);

// What a box was asked to show; tests see and answer boxes through this.
struct MessageBoxRequest {
    enum class Kind { OwnedByApplicationWindow, ApplicationBox, OwnedByForm, ExceptionBox };
    Kind kind;
    QWidget* owner; // the owning form for OwnedByForm, else nullptr
    QString text;
    QString caption;
    unsigned flags;
};

// While a handler is installed no real box is shown: the handler gets the request
// and its result is the button pressed. Pass nullptr to show real boxes again.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
