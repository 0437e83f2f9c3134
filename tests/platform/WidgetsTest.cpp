/*
 * Drives the widget layer through Qt Test: it sets properties, sends input events, and reads the
 * outcome from geometry, signals or the pixels of a grabbed picture. A slot ending in _data fills
 * a table, and the slot of the same name runs once per row, fetching the columns by name. Each
 * test builds its own widgets, so no state passes from one to the next. Tests of modal showing
 * queue the step that ends it on a zero timer first, because ShowModal returns only once the
 * showing is over.
 */
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "tests/support/TestMain.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <memory>

namespace {

// The smallest rectangle holding every pixel of `image` that differs from `background`.
QRect InkBounds(const QImage& image, const QRect& area, QRgb background) {
    // Starts as a null rectangle, which |= replaces with the first differing pixel. If nothing
    // differs it is returned null, so a caller has to check isEmpty() before trusting the edges.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// grab() renders a widget that was never shown, so the paint tests need no visible window. RGB32
// pixels read back fully opaque, as QColor::rgb() values are, which lets the two be compared
// directly.
QImage Picture(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Qt Test finds the tests among the private slots through the meta-object, which is why Q_OBJECT
// is needed. As the class is defined in a .cpp file, its generated .moc has to be included at the
// end of that same file.
class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    // --- hints and cursors ---
    void longHintIsTheTextAfterTheFirstBar_data();
    void longHintIsTheTextAfterTheFirstBar();
    void hintIsAPropertyNeverATooltip();
    void cursorBelongsToOneControl();

    // --- button ---
    void keysThatPressAFocusedButton_data();
    void keysThatPressAFocusedButton();
    void aHeldEnterPressesOnce();

    // --- labelled edit ---
    void labelSitsThreePixelsAboveTheEdit_data();
    void labelSitsThreePixelsAboveTheEdit();
    void labelFollowsTheEdit();
    void doubleClickOnEditOrLabelRaisesDblClick();
    void labelKeepsItsPressToItself();

    // --- panel and bevel ---
    void panelPaintsItsBevelsFromTheOutsideIn();
    void panelAlignsItsCaption();
    void panelReportsPressesReleasesAndDoubleClicks();
    void bevelIsAnEtchedFrame();
    void progressBarHasATwoPixelBorder_data();
    void progressBarHasATwoPixelBorder();
    void notebookShowsNamedPages();

    // --- form ---
    void clientSizeExcludesTheMenuBarAndIsFixed();
    void onShowRunsOnEveryShowing();
    void showModalIsApplicationModalAndReturnsOnClose();
    void freeDuringModalShowingLeavesTheFormToItsCaller();
    void freeOutsideModalShowingDeletesTheFormLater();
    void closeActionNoneAndHide();
};

// --- hints and cursors ---------------------------------------------------------

void WidgetsTest::longHintIsTheTextAfterTheFirstBar_data() {
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("longHint");
    QTest::newRow("no bar") << "开始加密"
                            << "开始加密";
    QTest::newRow("short|long") << "short|long"
                                << "long";
    QTest::newRow("two bars") << "a|b|c"
                              << "b|c";
    QTest::newRow("leading bar") << "|only long"
                                 << "only long";
    // A bar with nothing after it gives an empty long hint. Only a hint without any bar serves
    // whole as its own long form.
    QTest::newRow("trailing bar") << "only short|"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void WidgetsTest::longHintIsTheTextAfterTheFirstBar() {
    QFETCH(QString, hint);
    QFETCH(QString, longHint);
    QCOMPARE(LongHint(hint), longHint);
}

void WidgetsTest::hintIsAPropertyNeverATooltip() {
    QWidget widget;
    // The hint is kept in the dynamic property "hint". The tooltip has to stay empty, or Qt would
    // pop the text up by itself.
    SetHint(&widget, "创建随机KEY文件");
    QCOMPARE(HintOf(&widget), QString("创建随机KEY文件"));
    QCOMPARE(widget.property("hint").toString(), QString("创建随机KEY文件"));
    QVERIFY(widget.toolTip().isEmpty());
    QWidget bare;
    QVERIFY(HintOf(&bare).isEmpty());
}

void WidgetsTest::cursorBelongsToOneControl() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* panel = new TPanel(&window);
    // QLineEdit brings its own I-beam. This is the baseline that the last part of the test must
    // get back to.
    QCOMPARE(edit->cursor().shape(), Qt::IBeamCursor);

    SetCursor(&window, crHourGlass);
    QCOMPARE(CursorOf(&window), crHourGlass);
    QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
    // An override cursor would cover every widget of the application. Its absence shows that the
    // hourglass was set on this window alone, and the edit inside still reports crDefault.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QCOMPARE(CursorOf(edit), crDefault);
    SetCursor(&window, crDefault);
    QCOMPARE(CursorOf(&window), crDefault);
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);

    SetCursor(panel, crHandPoint);
    QCOMPARE(panel->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(CursorOf(panel), crHandPoint);

    // An edit goes back to its own text cursor, not to an arrow.
    SetCursor(edit, crHourGlass);
    QCOMPARE(CursorOf(edit), crHourGlass);
    SetCursor(edit, crDefault);
    QCOMPARE(edit->cursor().shape(), Qt::IBeamCursor);
    // The shape on screen is the I-beam, yet crDefault is reported: CursorOf tells which cursor
    // was chosen, not which shape results.
    QCOMPARE(CursorOf(edit), crDefault);
}

// --- labelled edit ---------------------------------------------------------------

void WidgetsTest::labelSitsThreePixelsAboveTheEdit_data() {
    QTest::addColumn<QRect>("edit");
    QTest::addColumn<int>("labelTop");
    // The label is 12 pixels high and ends 3 above the edit, so its top is the edit's top less 15:
    // 38 - 15 = 23, and likewise 80 gives 65, 124 gives 109 and 169 gives 154.
    QTest::newRow("key field") << QRect(10, 38, 454, 20) << 23;
    QTest::newRow("input field") << QRect(10, 80, 453, 20) << 65;
    QTest::newRow("output field") << QRect(10, 124, 453, 20) << 109;
    QTest::newRow("start number") << QRect(10, 169, 181, 20) << 154;
}

void WidgetsTest::labelSitsThreePixelsAboveTheEdit() {
    QFETCH(QRect, edit);
    QFETCH(int, labelTop);
    QWidget group;
    group.resize(474, 220);
    auto* field = new TLabeledEdit(&group);
    field->EditLabel->setText("输出的文件(在这里双击鼠标)：");
    field->SetBounds(edit.x(), edit.y(), edit.width(), edit.height());
    group.show();

    // SetBounds places the edit alone; the label lies outside these bounds and takes nothing from
    // them.
    QCOMPARE(field->geometry(), edit);
    const QRect label = field->EditLabel->geometry();
    // For the key field the label covers rows 23 to 34, rows 35 to 37 stay free, and the edit
    // starts at row 38.
    QCOMPARE(label.top(), labelTop);
    QCOMPARE(label.left(), edit.left());
    QCOMPARE(label.height(), 12);
    // As wide as its text: a double-click beside the text is no double-click on it.
    QCOMPARE(label.width(), field->EditLabel->sizeHint().width());
    // The comparison with the size hint would also hold for a label without any width, so a real
    // width is asked for as well.
    QVERIFY(label.width() > 50);
    QVERIFY(field->EditLabel->isVisible());
    // A sibling, so the pointer over the label finds the group's hint, not the edit's.
    QCOMPARE(field->EditLabel->parentWidget(), &group);
}

void WidgetsTest::labelFollowsTheEdit() {
    QWidget group;
    auto* field = new TLabeledEdit(&group);
    field->SetBounds(10, 38, 200, 20);
    group.show();
    // The text set after placing still sizes the label once it is shown.
    field->EditLabel->setText("打开一个密匙文件(在这里双击鼠标)：");
    // The label is already visible here, and show() on a visible widget does nothing. Hiding it
    // first makes the next call a real showing.
    field->EditLabel->hide();
    field->EditLabel->show();
    QCOMPARE(field->EditLabel->width(), field->EditLabel->sizeHint().width());

    // Moves made through plain QWidget calls have to carry the label too, not just those through
    // SetBounds: 100 - 15 = 85 here, and 60 - 15 = 45 below.
    field->move(30, 100);
    QCOMPARE(field->EditLabel->pos(), QPoint(30, 85));
    field->setGeometry(5, 60, 100, 20);
    QCOMPARE(field->EditLabel->pos(), QPoint(5, 45));

    // The label is a sibling of the edit, so Qt passes neither visibility nor the enabled state on
    // to it. The edit has to hand on each change itself, and a change of parent as well.
    field->hide();
    QVERIFY(!field->EditLabel->isVisible());
    field->show();
    QVERIFY(field->EditLabel->isVisible());
    field->setEnabled(false);
    QVERIFY(!field->EditLabel->isEnabled());
    field->setEnabled(true);

    QWidget other;
    field->setParent(&other);
    QCOMPARE(field->EditLabel->parentWidget(), &other);

    // The parent, `other`, is still alive when the edit is deleted, so Qt's ownership would keep
    // the label. The edit's own destruction must take it along, and the QPointer turns null when
    // that has happened.
    const QPointer<TLabel> label(field->EditLabel);
    delete field;
    QVERIFY(label.isNull());
}

void WidgetsTest::doubleClickOnEditOrLabelRaisesDblClick() {
    QWidget group;
    group.resize(300, 100);
    auto* field = new TLabeledEdit(&group);
    field->EditLabel->setText("改变这个随机数(在这里双击鼠标)：");
    field->SetBounds(10, 40, 181, 20);
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));

    // One spy watches both places, as a double-click on the label is raised as the field's own
    // DblClick. The counts add up: 0 after two single clicks, then 1, then 2.
    QSignalSpy spy(field, &TLabeledEdit::DblClick);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::mouseClick(field->EditLabel, Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QTest::mouseDClick(field->EditLabel, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
}

void WidgetsTest::labelKeepsItsPressToItself() {
    TPanel panel(nullptr);
    panel.resize(200, 100);
    auto* label = new TLabel(&panel);
    label->setText("motto");
    label->setGeometry(10, 10, 100, 20);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QSignalSpy labelPress(label, &TLabel::MouseDown);
    QSignalSpy labelDouble(label, &TLabel::DblClick);
    // Qt offers a mouse event that a widget leaves unaccepted to its parent. This spy stays at 0
    // only if the label accepts the press, so that one click is not reported by both controls.
    QSignalSpy panelPress(&panel, &TPanel::MouseDown);
    QTest::mousePress(label, Qt::RightButton, Qt::ShiftModifier, QPoint(4, 5));
    QTest::mouseRelease(label, Qt::RightButton, Qt::ShiftModifier, QPoint(4, 5));
    QCOMPARE(labelPress.count(), 1);
    QCOMPARE(labelPress.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    QCOMPARE(labelPress.at(0).at(1).value<Qt::KeyboardModifiers>(),
             Qt::KeyboardModifiers(Qt::ShiftModifier));
    // The position is in the label's own coordinates: (4, 5), although the label itself sits at
    // (10, 10) in the panel.
    QCOMPARE(labelPress.at(0).at(2).toPoint(), QPoint(4, 5));
    QCOMPARE(panelPress.count(), 0);
    QTest::mouseDClick(label, Qt::LeftButton);
    QCOMPARE(labelDouble.count(), 1);
    QCOMPARE(panelPress.count(), 0);
}

// --- button --------------------------------------------------------------------

void WidgetsTest::keysThatPressAFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("presses");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    // The keypad's Enter arrives with KeypadModifier set, and that must not count as a held
    // modifier. Ctrl and Alt do count, and keep the button from being pressed.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false;
}

void WidgetsTest::keysThatPressAFocusedButton() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, presses);
    QWidget window;
    auto* button = new TButton(QStringLiteral("开始加密"), &window);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only while its window is active, so the wait has to come
    // before setFocus().
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QSignalSpy clicked(button, &QPushButton::clicked);
    // Sends the key's press and its release, so a key that acts on release, as Space does on a Qt
    // button, is counted as well as one that acts on the press.
    QTest::keyClick(button, Qt::Key(key), modifiers);
    QCOMPARE(clicked.count(), presses ? 1 : 0);
}

void WidgetsTest::aHeldEnterPressesOnce() {
    TButton button(QStringLiteral("创建..."), nullptr);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    for (const bool repeated : {false, true, true}) {
        // The last argument marks the event as an auto-repeat. Three presses arrive without a
        // release, as from a key held down, and only the first, unrepeated one may click.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                        repeated);
        QCoreApplication::sendEvent(&button, &press);
        // The repeats have to be accepted even though they do nothing, or they would travel on to
        // the parent widget.
        QVERIFY(press.isAccepted());
    }
    QCOMPARE(clicked.count(), 1);
}

// --- panel and bevel -------------------------------------------------------------

void WidgetsTest::panelPaintsItsBevelsFromTheOutsideIn() {
    TPanel panel(nullptr);
    panel.resize(40, 20);
    const QPalette& colours = panel.palette();
    const QRgb light = colours.color(QPalette::Light).rgb();
    const QRgb dark = colours.color(QPalette::Dark).rgb();
    const QRgb face = colours.color(QPalette::Window).rgb();
    const QRgb line = colours.color(QPalette::Shadow).rgb();
    // The pixel checks tell the bevels apart by colour alone. If two of these were equal, a wrong
    // edge could pass unnoticed.
    QVERIFY(light != dark && light != face && dark != face);

    // Starts as the class library's panels do: raised outside, nothing inside.
    QCOMPARE(panel.BevelOuter(), bvRaised);
    QCOMPARE(panel.BevelInner(), bvNone);
    QImage image = Picture(&panel);
    QCOMPARE(image.pixel(0, 0), light);
    QCOMPARE(image.pixel(0, 18), light);
    QCOMPARE(image.pixel(38, 0), light);
    QCOMPARE(image.pixel(39, 0), dark); // the right edge owns the top-right corner
    QCOMPARE(image.pixel(0, 19), dark); // and the bottom edge the bottom-left one
    QCOMPARE(image.pixel(39, 19), dark);
    QCOMPARE(image.pixel(1, 1), face);

    // Outer raised, border 2, inner lowered, bevels 2 wide.
    panel.SetBevelWidth(2);
    panel.SetBorderWidth(2);
    panel.SetBevelInner(bvLowered);
    QCOMPARE(panel.BevelInner(), bvLowered);
    QCOMPARE(panel.BorderWidth(), 2);
    image = Picture(&panel);
    // Seen from the corner, the outer bevel takes pixels 0 and 1, the border 2 and 3, the inner
    // bevel 4 and 5, and the face begins at 6.
    QCOMPARE(image.pixel(1, 1), light);
    QCOMPARE(image.pixel(38, 18), dark);
    QCOMPARE(image.pixel(2, 2), face); // the border band
    QCOMPARE(image.pixel(3, 3), face);
    QCOMPARE(image.pixel(4, 4), dark); // the inner bevel, lowered
    QCOMPARE(image.pixel(5, 5), dark);
    // The same depth counted from the far corner: 39 - 4 = 35 and 19 - 4 = 15. On a lowered bevel
    // this side is the light one.
    QCOMPARE(image.pixel(35, 15), light);
    QCOMPARE(image.pixel(6, 6), face);
    // Bevel, border and bevel take 2 + 2 + 2 = 6 pixels on each side, which leaves 40 - 12 = 28 by
    // 20 - 12 = 8.
    QCOMPARE(panel.CaptionRect(), QRect(6, 6, 28, 8));

    // A lowered status line, and a single border line around everything.
    panel.SetBevelWidth(1);
    panel.SetBorderWidth(0);
    panel.SetBevelInner(bvNone);
    panel.SetBevelOuter(bvLowered);
    image = Picture(&panel);
    QCOMPARE(image.pixel(0, 0), dark);
    QCOMPARE(image.pixel(39, 19), light);
    // The line takes the outermost pixel and pushes the bevel one pixel inwards, so the colours
    // found at (0, 0) and (39, 19) before now appear at (1, 1) and (38, 18).
    panel.SetBorderSingle(true);
    QVERIFY(panel.BorderSingle());
    image = Picture(&panel);
    QCOMPARE(image.pixel(0, 0), line);
    QCOMPARE(image.pixel(39, 19), line);
    QCOMPARE(image.pixel(1, 1), dark);
    QCOMPARE(image.pixel(38, 18), light);
    // One pixel of line and one of bevel on each side: 40 - 4 = 36 by 20 - 4 = 16. The inner bevel
    // is off and takes no room.
    QCOMPARE(panel.CaptionRect(), QRect(2, 2, 36, 16));

    panel.SetBevelOuter(bvNone);
    panel.SetBorderSingle(false);
    image = Picture(&panel);
    QCOMPARE(image.pixel(0, 0), face);
    QCOMPARE(image.pixel(39, 19), face);
}

void WidgetsTest::panelAlignsItsCaption() {
    TPanel panel(nullptr);
    panel.resize(300, 24);
    // Without a bevel, the caption is the only thing that differs from the face colour, which is
    // what InkBounds looks for.
    panel.SetBevelOuter(bvNone);
    panel.SetCaption("关闭");
    QCOMPARE(panel.Caption(), QString("关闭"));
    const QRgb face = panel.palette().color(QPalette::Window).rgb();

    panel.SetAlignment(taLeftJustify);
    const QRect left = InkBounds(Picture(&panel), panel.rect(), face);
    panel.SetAlignment(taCenter);
    const QRect centre = InkBounds(Picture(&panel), panel.rect(), face);
    panel.SetAlignment(taRightJustify);
    const QRect right = InkBounds(Picture(&panel), panel.rect(), face);
    // This has to come first: a null rectangle has left() == 0 and would pass the next check with
    // no text drawn at all.
    QVERIFY(!left.isEmpty());
    QVERIFY2(left.left() < 5, qPrintable(QString::number(left.left())));
    // The middle of a panel 300 by 24 is (150, 12). The few pixels of slack allow for the space a
    // font leaves around its glyphs.
    QVERIFY2(qAbs(centre.center().x() - 150) <= 3,
             qPrintable(QString::number(centre.center().x())));
    // Columns run to 299, so the ink must end in one of the last five, just as left-aligned ink
    // must begin in one of the first five.
    QVERIFY2(right.right() > 294, qPrintable(QString::number(right.right())));
    QVERIFY(qAbs(centre.center().y() - 12) <= 3);
}

void WidgetsTest::panelReportsPressesReleasesAndDoubleClicks() {
    TPanel panel(nullptr);
    panel.resize(100, 25);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QStringList events;
    // The handlers write each event as one line of text with the button's numeric value, 1 for
    // left and 2 for right, so order, button and position are compared together.
    connect(&panel, &TPanel::MouseDown, &panel,
            [&](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
                events << QString("down %1 %2,%3").arg(button).arg(at.x()).arg(at.y());
            });
    connect(&panel, &TPanel::MouseUp, &panel,
            [&](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint at) {
                events << QString("up %1 %2,%3").arg(button).arg(at.x()).arg(at.y());
            });
    connect(&panel, &TPanel::DblClick, &panel, [&] { events << "double"; });

    QTest::mousePress(&panel, Qt::RightButton, {}, QPoint(7, 8));
    QTest::mouseRelease(&panel, Qt::RightButton, {}, QPoint(7, 8));
    QCOMPARE(events, QStringList({"down 2 7,8", "up 2 7,8"}));

    events.clear();
    QTest::mouseDClick(&panel, Qt::LeftButton, {}, QPoint(3, 4));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(3, 4));
    // The double-click, then the press it was made of, then its release.
    const QStringList tail({"double", "down 1 3,4", "up 1 3,4"});
    // mouseDClick also sends the events of the first click, so the list may begin with those. Only
    // its last three entries are compared, and the count below makes sure that "double" came just
    // once.
    QVERIFY2(events.size() >= 3 && events.mid(events.size() - 3) == tail,
             qPrintable(events.join("; ")));
    QCOMPARE(events.count("double"), 1);
}

void WidgetsTest::bevelIsAnEtchedFrame() {
    TBevel bevel(nullptr);
    bevel.resize(474, 10);
    const QRgb light = bevel.palette().color(QPalette::Light).rgb();
    const QRgb dark = bevel.palette().color(QPalette::Dark).rgb();
    const QImage image = Picture(&bevel);
    // The frame is two outlines, each one pixel wide: a dark one from (0, 0) to (472, 8) and a
    // light one shifted by a pixel, from (1, 1) to (473, 9). Column 200 therefore reads dark,
    // light at the top and dark, light again at the bottom.
    QCOMPARE(image.pixel(0, 0), dark);
    QCOMPARE(image.pixel(472, 8), dark);
    QCOMPARE(image.pixel(1, 1), light);
    QCOMPARE(image.pixel(473, 9), light);
    QCOMPARE(image.pixel(200, 0), dark);
    QCOMPARE(image.pixel(200, 1), light);
    QCOMPARE(image.pixel(200, 8), dark);
    QCOMPARE(image.pixel(200, 9), light);
}

void WidgetsTest::progressBarHasATwoPixelBorder_data() {
    QTest::addColumn<int>("value");
    // The test reads only the sign: a negative value expects the empty background at the first
    // inside pixel, any other value the bar's colour.
    QTest::addColumn<int>("firstBarColumn"); // -1: no bar at all
    QTest::newRow("empty") << 0 << -1;
    QTest::newRow("half") << 50 << 2;
    QTest::newRow("full") << 100 << 2;
}

// Both edge pixels on every side belong to the border, the third is the bar's (or
// the empty background's); the bar fills its share of the inside.
void WidgetsTest::progressBarHasATwoPixelBorder() {
    QFETCH(int, value);
    QFETCH(int, firstBarColumn);
    TProgressBar bar(nullptr);
    bar.setRange(0, 100);
    // A percentage drawn over the bar would disturb the pixels compared below.
    bar.setTextVisible(false);
    bar.resize(470, 17);
    bar.setValue(value);
    QCOMPARE(bar.BorderWidth(), 2);
    const QRgb barColour = bar.palette().color(QPalette::Highlight).rgb();
    const QRgb empty = bar.palette().color(QPalette::Button).rgb();
    const QImage image = Picture(&bar);
    const int middle = 8;
    // Edge 0 is the outermost pixel and 1 the next one in: columns 0 and 1 on the left, 469 and
    // 468 on the right, rows 0 and 1 at the top, 16 and 15 at the bottom.
    for (int edge : {0, 1}) {
        QVERIFY2(image.pixel(edge, middle) != barColour && image.pixel(edge, middle) != empty,
                 qPrintable(QString("left edge %1").arg(edge)));
        QVERIFY2(image.pixel(100, edge) != barColour && image.pixel(100, edge) != empty,
                 qPrintable(QString("top edge %1").arg(edge)));
        QVERIFY(image.pixel(469 - edge, middle) != barColour);
        QVERIFY(image.pixel(100, 16 - edge) != barColour);
    }
    QCOMPARE(image.pixel(2, middle), firstBarColumn < 0 ? empty : barColour);
    QCOMPARE(image.pixel(100, 2), firstBarColumn < 0 ? empty : barColour);
    const int inside = 470 - 4;
    // At 50 the bar fills 466 * 50 / 100 = 233 columns starting at column 2, so the last filled
    // one is 234 and column 235 shows the background.
    const int lastFilled = 2 + inside * value / 100 - 1;
    // The ends are left out because one of the two columns would fall into the border: at 0 the
    // last filled column comes out as 1, at 100 the column after it as 468.
    if (value > 0 && value < 100) {
        QCOMPARE(image.pixel(lastFilled, middle), barColour);
        QCOMPARE(image.pixel(lastFilled + 1, middle), empty);
    }
    if (value == 100)
        QCOMPARE(image.pixel(467, middle), barColour);
}

void WidgetsTest::notebookShowsNamedPages() {
    TNotebook notebook(nullptr);
    QWidget* first = notebook.AddPage("1");
    QWidget* second = notebook.AddPage("帮助");
    QCOMPARE(notebook.Page("1"), first);
    QCOMPARE(notebook.Page("帮助"), second);
    QVERIFY(notebook.Page("2") == nullptr);
    // The first page added is the one shown, without a call to SetActivePage.
    QCOMPARE(notebook.currentWidget(), first);
    QCOMPARE(notebook.ActivePage(), QString("1"));
    notebook.SetActivePage("帮助");
    QCOMPARE(notebook.currentWidget(), second);
    // A name that no page has leaves the current page as it is.
    notebook.SetActivePage("none");
    QCOMPARE(notebook.currentWidget(), second);
}

// --- form ------------------------------------------------------------------------

void WidgetsTest::clientSizeExcludesTheMenuBarAndIsFixed() {
    TForm form(nullptr);
    auto* menu = new QMenuBar;
    menu->addMenu("&H.帮助");
    menu->addAction("&E.退出");
    form.SetMenu(menu);
    form.SetClientSize(474, 337);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.Client()->size(), QSize(474, 337));
    QVERIFY(menu->height() > 0);
    // QRect::bottom() is the last row inside the rectangle, so the client area starts one row
    // further down.
    QCOMPARE(form.Client()->mapTo(&form, QPoint()), QPoint(0, menu->geometry().bottom() + 1));
    QCOMPARE(form.height(), 337 + menu->height());
    QCOMPARE(form.minimumSize(), form.maximumSize());
    // With equal minimum and maximum sizes Qt clamps this call, and the client area keeps its
    // size.
    form.resize(800, 600);
    QCOMPARE(form.Client()->size(), QSize(474, 337));

    // Without a menu the client area is the whole window.
    TForm bare(nullptr);
    bare.SetClientSize(265, 356);
    bare.show();
    QCOMPARE(bare.size(), QSize(265, 356));
    QCOMPARE(bare.Client()->mapTo(&bare, QPoint()), QPoint(0, 0));

    // An inner border lies outside the client area, below the menu bar.
    TForm bordered(nullptr);
    auto* borderedMenu = new QMenuBar;
    borderedMenu->addAction("&E.退出");
    bordered.SetMenu(borderedMenu);
    bordered.SetClientSize(474, 337, 1);
    bordered.show();
    QCOMPARE(bordered.Client()->size(), QSize(474, 337));
    // The border of 1 moves the client area one pixel right and one more down. It counts on both
    // sides of the window: 474 + 2 = 476 wide, and 337 + 2 = 339 high plus the menu bar.
    QCOMPARE(bordered.Client()->mapTo(&bordered, QPoint()),
             QPoint(1, borderedMenu->geometry().bottom() + 2));
    QCOMPARE(bordered.size(), QSize(476, 339 + borderedMenu->height()));
}

void WidgetsTest::onShowRunsOnEveryShowing() {
    TForm form(nullptr);
    int shows = 0;
    form.OnShow = [&] { ++shows; };
    form.show();
    // No event has been processed since show(), so OnShow has to run within that call.
    QCOMPARE(shows, 1);
    form.show(); // already visible: no new showing
    QCOMPARE(shows, 1);
    form.hide();
    form.show();
    QCOMPARE(shows, 2);
    form.hide();
    // The timer fires once ShowModal processes events and closes the form from inside. Queued
    // after the call, it would never be reached.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    form.ShowModal();
    QCOMPARE(shows, 3);
}

void WidgetsTest::showModalIsApplicationModalAndReturnsOnClose() {
    TForm owner(nullptr);
    owner.SetClientSize(200, 100);
    owner.show();
    // The form has both a Qt parent and a unique_ptr. That works because `box` is declared after
    // `owner` and so destroyed first, and a QObject that is destroyed leaves its parent's list of
    // children.
    auto box = std::make_unique<TForm>(&owner);
    box->SetClientSize(100, 50);

    // A QVERIFY that fails inside the lambda leaves just the lambda. The flag shows that all its
    // checks were reached and held.
    bool checked = false;
    QTimer::singleShot(0, box.get(), [&] {
        QVERIFY(box->isVisible());
        QVERIFY(box->IsShownModal());
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), box.get());
        QVERIFY(box->isWindow());
        checked = true;
        box->close();
    });
    // A plain close gives mrCancel, while EndModal below hands its own value back through
    // ShowModal. The same form is shown three times, so the end of one showing must leave it fit
    // for the next.
    QCOMPARE(box->ShowModal(), mrCancel);
    QVERIFY(checked);
    QVERIFY(!box->isVisible());
    QVERIFY(!box->IsShownModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    QTimer::singleShot(0, box.get(), [&] { box->EndModal(mrOk); });
    QCOMPARE(box->ShowModal(), mrOk);
    // Hiding ends the showing as well.
    QTimer::singleShot(0, box.get(), [&] { box->hide(); });
    QCOMPARE(box->ShowModal(), mrCancel);
}

void WidgetsTest::freeDuringModalShowingLeavesTheFormToItsCaller() {
    auto* box = new TForm(nullptr);
    int closes = 0;
    box->OnClose = [&](TCloseAction& action) {
        ++closes;
        // The handler receives caHide as the default action and may replace it through the
        // reference.
        QCOMPARE(action, caHide);
        action = caFree;
    };
    const QPointer<TForm> alive(box);
    QTimer::singleShot(0, box, [&] { box->close(); });
    box->ShowModal();
    QCOMPARE(closes, 1);
    // Deferred deletions are asked for by type, as processEvents() alone need not carry them out.
    // A deletion queued by the close would take effect here, while the caller still holds its
    // pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY2(!alive.isNull(), "the form was freed under its caller");
    delete box; // the caller's one destruction
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(alive.isNull());
}

void WidgetsTest::freeOutsideModalShowingDeletesTheFormLater() {
    auto* form = new TForm(nullptr);
    form->OnClose = [](TCloseAction& action) { action = caFree; };
    const QPointer<TForm> alive(form);
    form->show();
    QVERIFY(form->close());
    QVERIFY(!alive.isNull()); // later, not under the caller's feet
    // Keeps processing events while it waits, which lets the queued deletion run, and gives up
    // after 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
}

void WidgetsTest::closeActionNoneAndHide() {
    TForm form(nullptr);
    // The handler captures this by reference, so changing it between two calls changes the answer
    // of the same handler.
    TCloseAction choice = caNone;
    form.OnClose = [&](TCloseAction& action) { action = choice; };
    form.show();
    // caNone refuses the close: close() returns false and the form stays on screen.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    choice = caHide;
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    const QPointer<TForm> alive(&form);
    // The form lives on the stack, so caHide must not have queued a deletion. Sending the deferred
    // ones now would bring it to light.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive.isNull());
}

ZANDREL_TEST_MAIN(WidgetsTest)
#include "WidgetsTest.moc"
