#pragma once
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>
#include <functional>

class QMimeData;

// --- hints: every control keeps one; the status line shows its long part -------
void SetHint(QWidget* control, const QString& hint);
QString HintOf(const QWidget* control);
// The text after the first "|", or the whole text without one.
QString LongHint(const QString& hint);
// What the status line shows over `control`: the long part of the first hint met
// walking outward from it to its window, or an empty text.
QString EffectiveLongHint(const QWidget* control);

// --- cursors -----------------------------------------------------------------
enum TCursor { crDefault, crHourGlass, crHandPoint };
void SetCursor(QWidget* control, TCursor cursor);
TCursor CursorOf(const QWidget* control);

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A label that reports presses and double-clicks (the class library's labels do).
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent);
signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    void DblClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A push button that Enter and Return press when it has the focus, as Space does:
// the class library's buttons behave so outside dialogs too, where Qt's take only
// Space. A held key presses it once, not at the key's repeat rate.
class TButton : public QPushButton {
    Q_OBJECT
public:
    TButton(const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// An edit with its own label 3 pixels above it, left-aligned with it. A
// double-click on the edit or on the label raises DblClick.
//
// Drops: by default neither the edit nor its label takes any (not even text). Once
// a file drop filter is set, both take a drop of exactly one local file whose
// absolute path the filter accepts, and raise FileDropped with that path; several
// files, a non-local URL or a path the filter refuses are refused at the entry.
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    using FileDropFilter = std::function<bool(const QString& path)>;
    void SetFileDropFilter(FileDropFilter filter);
    // As a drop of the one local file `path` (made absolute against the current
    // directory): raises FileDropped when the filter accepts it, else returns false.
    bool DropFile(const QString& path);

    explicit TLabeledEdit(QWidget* parent);
    ~TLabeledEdit() override; // the label goes with the edit
    TLabel* EditLabel;        // a sibling of the edit, in the same parent; null once destroyed
    void SetBounds(int left, int top, int width, int height); // moves the label too

    static constexpr int LabelSpacing = 3; // pixels between the label and the edit
    static constexpr int LabelHeight = 12;
    // Places the label above the edit, as wide as its text. Runs by itself when the
    // edit moves or resizes and when the label is shown.
    void PlaceLabel();

signals:
    void DblClick();
    void FileDropped(const QString& path);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override; // the label follows parent, visibility, enabled state
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The one file a drag carries that the filter takes, or an empty text.
    QString DroppedFile(const QMimeData* mime) const;
    QString AcceptedFile(const QString& path) const; // absolute, or empty when refused
    // Handles a drag or drop event for the edit or its label. True when handled.
    bool HandleDrag(QEvent* event);

    FileDropFilter fileDropFilter_;
};

// A panel with outer and inner bevels, a border width and an aligned caption,
// painted from the outside in: the single border line, the outer bevel, the border
// width in the panel's colour, the inner bevel. A raised bevel is light at the top
// and left, dark at the bottom and right; a lowered one the other way round.
// MouseDown comes for every press, the second press of a double-click included
// (after DblClick).
//
// A screen reader sees the panel in its accessible role (a plain pane unless set)
// named by its caption, or by its accessible name where one is set, and hears of
// every change of the caption.
class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);

    void SetBevelOuter(TBevelCut cut);
    void SetBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return outer_; }
    TBevelCut BevelInner() const { return inner_; }
    void SetBevelWidth(int width);
    void SetBorderWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderSingle(bool single); // border style single line
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetAlignment(TAlignment alignment);
    int BevelWidth() const { return bevelWidth_; }
    bool BorderSingle() const { return single_; }
    TAlignment Alignment() const { return alignment_; }
    // The rectangle left for the caption inside the border line, bevels and border.
    QRect CaptionRect() const;
    void SetAccessibleRole(QAccessible::Role role) { accessibleRole_ = role; }
    QAccessible::Role AccessibleRole() const { return accessibleRole_; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TBevelCut outer_ = bvRaised;
    TBevelCut inner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    bool single_ = false;
    QString caption_;
    TAlignment alignment_ = taCenter;
    QAccessible::Role accessibleRole_ = QAccessible::Pane;
};

// A frame-shaped bevel (a lowered line around its rectangle).
class TBevel : public QWidget {
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A progress bar drawn the classic way: a sunken edge of BorderWidth() pixels, two
// by default, around a solid bar in the highlight colour that grows from the left
// with the value. The style's own bar keeps a 1-pixel frame.
class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent);
    int BorderWidth() const { return borderWidth_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int borderWidth_ = 2;
};

// A page container: named pages, one shown at a time.
class TNotebook : public QStackedWidget {
    Q_OBJECT
public:
    explicit TNotebook(QWidget* parent);
    QWidget* AddPage(const QString& name);
    QWidget* Page(const QString& name) const;
    void SetActivePage(const QString& name); // no change for an unknown name
    QString ActivePage() const;
};
