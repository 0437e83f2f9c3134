#pragma once
#include "platform/Controls.h"
#include "platform/Forms.h"

#include <QPoint>

class QLabel;

// The About box: a borderless, stay-on-top window with a title panel, a content
// panel (logo, product, version, maker, motto and the machine's memory figures)
// and a close panel. It has no title bar: it is dragged by its title panel, its
// content panel or its motto, and closed by the close panel or a double-click on
// the title panel. Created anew for every showing by its caller, who destroys it.
class Tgywm : public TForm {
    Q_OBJECT
public:
    explicit Tgywm(QWidget* Owner);
    ~Tgywm() override;

    TPanel* Panel3; // content panel
    QLabel* Image1; // the logo
    TLabel* Label1; // the motto
    TLabel* Label2; // the product name
    TLabel* Label8; // the free-use notice
    TLabel* Label3; // the maker line
    TLabel* Label4; // the version line
    TLabel* Label5;
    TLabel* PhysMem; // total physical memory, filled on showing
    TLabel* mm;      // memory load, filled on showing
    TLabel* Label6;
    TLabel* Label7;
    TPanel* Panel4; // close panel
    TPanel* Panel1; // title panel

    void Panel4MouseDown(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void Panel4MouseUp(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
    void FormShow(TObject* Sender);
    void Panel1MouseDown(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Panel1DblClick(TObject* Sender);

protected:
    // Follows the pointer during a drag that the window system does not run itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void CentreOverOwner(QWidget* owner);
    void EndPointerDrag();

    bool pointerDrag_ = false;
    QPoint dragStartPointer_;
    QPoint dragStartWindow_;
};

// The box while the About command shows it; null otherwise.
extern Tgywm* gywm;
