// The About box: its layout, its memory figures, dragging and closing, and the
// About command that shows a new box each time.
#include "app/Another.h"
#include "platform/Shell.h"
#include "tests/support/TestMain.h"
#include "tests/support/WindowFixture.h"

#include "platform/MemoryStatus.h"

#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// A made-up memory reading for the provider. The tests choose the total and the load; the
// available half is a filler that no test here checks.
MemoryStatusEx Status(std::uint64_t totalBytes, std::uint32_t load) {
    MemoryStatusEx status;
    status.TotalPhys = totalBytes;
    status.AvailPhys = totalBytes / 2;
    status.MemoryLoad = load;
    return status;
}

} // namespace

// One main window serves all the tests. Those about layout build a box directly on the stack;
// those about showing, dragging and closing mostly go through WithAboutBox, which runs the real
// command and checks that it cleans up.
class AboutBoxTest : public QObject {
    Q_OBJECT

    QTemporaryDir programDirectory_;         // empty: no companion starts with the window
    // Declared after programDirectory_, so it is destroyed first, while the folder still exists.
    std::unique_ptr<WindowFixture> fixture_; // the program's main form, as it is created
    TVuvirOvuzM* window_ = nullptr;

    // Opens the box with the About item, calls `inside` with it while it is shown,
    // closes it if `inside` left it open, and checks that the command destroyed it.
    void WithAboutBox(const std::function<void(Tgywm*)>& inside,
                      const QString& caption = QStringLiteral("关于...")) {
        QAction* item = fixture_->MenuItem(caption);
        QVERIFY(item);
        // A QPointer turns null when its object is destroyed, which lets the check after the
        // command tell a deleted box from a hidden one.
        QPointer<Tgywm> shown;
        QVERIFY2(fixture_->WhileCommandRuns(item,
                                            [&] {
                                                // The command publishes its box in the global gywm;
                                                // it is picked up here while the command is still
                                                // running and must be null again afterwards.
                                                shown = gywm;
                                                if (!shown)
                                                    return;
                                                inside(shown);
                                                // A failed check in `inside` leaves just that
                                                // function, with the box still open. Closing it here
                                                // lets the command come to its end.
                                                if (shown && shown->isVisible())
                                                    shown->close();
                                            }),
                 "the command returned before showing anything");
        QVERIFY2(shown.isNull(), "the About command leaves no box behind");
        QCOMPARE(gywm, nullptr);
    }

private slots:
    void initTestCase() {
        QVERIFY(programDirectory_.isValid());
        // Must come before the fixture is made: the window is created against this empty folder.
        SetProgramDirectoryOverride(programDirectory_.path());
        fixture_ = std::make_unique<WindowFixture>(WindowFixture::Creation::AsMainForm);
        window_ = fixture_->get();
        QVERIFY(fixture_->Exposed());
    }

    // Runs after each test function and each data row. A provider may capture a test's local
    // variables by reference, so it must not stay installed once that test has returned.
    void cleanup() { SetMemoryStatusProvider(nullptr); }

    void windowIsBorderlessOnTopAndFramed() {
        Tgywm box(window_);
        QVERIFY(box.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The outer size is the client area plus a frame 3 pixels wide on each side: 265 + 6 = 271
        // and 356 + 6 = 362.
        QCOMPARE(box.size(), QSize(271, 362));
        QCOMPARE(QRect(box.Client()->mapTo(&box, QPoint()), box.Client()->size()),
                 QRect(3, 3, 265, 356));
        // A pixel of slack, since halving an odd width or height rounds.
        QVERIFY(qAbs(box.frameGeometry().center().x() - window_->frameGeometry().center().x()) <=
                1);
        QVERIFY(qAbs(box.frameGeometry().center().y() - window_->frameGeometry().center().y()) <=
                1);
        // The frame around the panels is painted in the form's own colour, button face.
        const QImage picture = box.grab().toImage();
        const QColor frame = box.palette().color(QPalette::Button);
        // The points all fall within the 3 pixel frame: near the top left corner, at the middle of
        // the top, near the bottom right corner (the frame there is columns 268 to 270 and rows
        // 359 to 361) and on the left side.
        for (const QPoint at : {QPoint(1, 1), QPoint(135, 1), QPoint(269, 360), QPoint(1, 200)})
            QCOMPARE(picture.pixelColor(at), frame);
    }

    // Bounds are in client coordinates, and the three panels stack without a gap: 41 + 290 = 331,
    // then 331 + 25 = 356, the client's full height. A font size of 0 marks a panel without a
    // caption, whose text checks are skipped.
    void panels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("borderWidth");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<int>("cursor");
        QTest::newRow("title") << "Panel1" << QRect(0, 0, 265, 41) << int(bvRaised) << int(bvRaised)
                               << 0 << "Korvane软件实验室" << 14 << int(crDefault);
        QTest::newRow("content") << "Panel3" << QRect(0, 41, 265, 290) << int(bvRaised)
                                 << int(bvLowered) << 2 << "" << 0 << int(crDefault);
        QTest::newRow("close") << "Panel4" << QRect(0, 331, 265, 25) << int(bvRaised)
                               << int(bvRaised) << 0 << "关闭" << 12 << int(crHandPoint);
    }

    void panels() {
        QFETCH(QString, name);
        QFETCH(QRect, bounds);
        QFETCH(int, fontPixels);
        Tgywm box(window_);
        auto* panel = box.findChild<TPanel*>(name);
        QVERIFY(panel);
        QCOMPARE(panel->parentWidget(), box.Client());
        QCOMPARE(panel->geometry(), bounds);
        // QTEST compares with the named column of the current row, so these columns need no
        // QFETCH.
        QTEST(int(panel->BevelOuter()), "outer");
        QTEST(int(panel->BevelInner()), "inner");
        QTEST(panel->BorderWidth(), "borderWidth");
        QVERIFY(panel->BorderSingle());
        QTEST(panel->Caption(), "caption");
        QTEST(int(CursorOf(panel)), "cursor");
        if (fontPixels != 0) {
            QCOMPARE(panel->Alignment(), taCenter);
            QCOMPARE(panel->font().family(), QStringLiteral("宋体"));
            QCOMPARE(panel->font().pixelSize(), fontPixels);
            QVERIFY(panel->font().bold());
            QCOMPARE(panel->palette().color(QPalette::WindowText), QColor(Qt::black));
            // The bold caption has to fit the space inside the bevels, or it would be cut off.
            QVERIFY(panel->fontMetrics().horizontalAdvance(panel->Caption()) <=
                    panel->CaptionRect().width());
        }
    }

    // Positions are relative to Panel3. A row gives a fixed size where the label must keep it
    // whatever its text; the default QSize() is invalid and selects the other set of width checks.
    void contentLabels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("fixedSize"); // empty: sized to the text
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("fontPixels");
        const QString song = QStringLiteral("宋体");
        QTest::newRow("product") << "Label2" << QPoint(91, 26) << QSize(160, 16) << "Zandrel"
                                 << QStringLiteral("楷体_GB2312") << 16;
        QTest::newRow("version") << "Label4" << QPoint(132, 52) << QSize() << "简体中文v1.2" << song
                                 << 12;
        QTest::newRow("green") << "Label5" << QPoint(141, 68) << QSize() << "自由绿色" << song
                               << 12;
        QTest::newRow("notice") << "Label8" << QPoint(129, 83) << QSize() << "免费使用与传播"
                                << song << 12;
        QTest::newRow("maker") << "Label3" << QPoint(120, 104) << QSize() << "Korvane软件·开发组"
                               << song << 12;
        // The four leading spaces indent the first line and take part in the wrapping measured by
        // contentLabels.
        QTest::newRow("motto") << "Label1" << QPoint(15, 150) << QSize(239, 62)
                               << "    尽管有一种境界永远不能达到，因为这个世界有太多的偶然，"
                                  "太多的无奈，太多的不理解......但我相信有了真诚，梦想将不再"
                                  "遥远！"
                               << song << 12;
        QTest::newRow("memory caption")
            << "Label6" << QPoint(32, 229) << QSize() << "本机物理内存：" << song << 12;
        // No text is expected here because this table describes a box that has been built but not
        // shown.
        QTest::newRow("memory") << "PhysMem" << QPoint(160, 229) << QSize() << "" << song << 12;
        QTest::newRow("load caption")
            << "Label7" << QPoint(33, 250) << QSize() << "已经使用：" << song << 12;
        QTest::newRow("load") << "mm" << QPoint(160, 250) << QSize() << "" << song << 12;
    }

    void contentLabels() {
        QFETCH(QString, name);
        QFETCH(QSize, fixedSize);
        QFETCH(QString, text);
        Tgywm box(window_);
        auto* label = box.findChild<TLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), box.Panel3);
        QTEST(label->pos(), "position");
        QCOMPARE(label->text(), text); // the memory labels stay empty until the box is shown
        QTEST(label->font().family(), "family");
        QTEST(label->font().pixelSize(), "fontPixels");
        QVERIFY(!label->font().bold());
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
        if (fixedSize.isValid()) {
            QCOMPARE(label->size(), fixedSize);
            // The wrapped lines, or the single centred line's glyphs, fit the label.
            const QFontMetrics metrics = label->fontMetrics();
            // Wrapped text is measured with its full line heights. A single line is measured by
            // its inked glyphs alone, because the full line height of a 16 pixel font can exceed
            // the 16 pixel label although nothing visible is cut.
            const QSize needed =
                label->wordWrap()
                    ? metrics.boundingRect(QRect(QPoint(), fixedSize), Qt::TextWordWrap, text)
                          .size()
                    : metrics.tightBoundingRect(text).size();
            QVERIFY2(needed.height() <= fixedSize.height() && needed.width() <= fixedSize.width(),
                     "the text is clipped");
        } else if (!text.isEmpty()) {
            // A label that sizes itself must have grown to its text. The labels still empty at
            // this stage skip both checks.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(text),
                     "the label is narrower than its text");
            // right() is the last column inside the label, so with Panel3 265 wide it must stay
            // below 262, clear of the panel's edge.
            QVERIFY(label->geometry().right() < box.Panel3->width() - 3);
        }
    }

    void mottoWrapsAndProductIsCentred() {
        Tgywm box(window_);
        // contentLabels chooses its way of measuring by this flag, so the flag itself is pinned
        // here.
        QVERIFY(box.Label1->wordWrap());
        QVERIFY(box.Label2->alignment().testFlag(Qt::AlignHCenter));
    }

    void logoIsOurOwn24BitPicture() {
        Tgywm box(window_);
        QCOMPARE(box.Image1->parentWidget(), box.Panel3);
        QCOMPARE(box.Image1->geometry(), QRect(23, 21, 62, 96));
        const QImage logo = box.Image1->pixmap().toImage();
        QCOMPARE(logo.size(), QSize(62, 96));
        QSet<QRgb> colours;
        for (int y = 0; y < logo.height(); ++y) {
            for (int x = 0; x < logo.width(); ++x)
                colours.insert(logo.pixel(x, y));
        }
        // Counting distinct colours tells a real picture from a blank or nearly flat placeholder
        // without fixing its exact pixels.
        QVERIFY2(colours.size() > 16, "the logo is a drawn picture, not a plain fill");

        // Stored as a bitmap of 24 bits per pixel.
        QFile stored(QStringLiteral(":/images/logo.bmp"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // 30 bytes cover the 14 byte file header and the information header as far as the colour
        // depth: width at offset 18, height at 22, bits per pixel at 28, all little-endian.
        const QByteArray header = stored.read(30);
        QCOMPARE(header.left(2), QByteArray("BM"));
        QCOMPARE(qFromLittleEndian<qint32>(header.constData() + 18), 62);
        // A bitmap stored from the top row down has a negative height, so either row order is
        // accepted.
        QCOMPARE(qAbs(qFromLittleEndian<qint32>(header.constData() + 22)), 96);
        QCOMPARE(qFromLittleEndian<quint16>(header.constData() + 28), quint16(24));
    }

    void memoryFigures_data() {
        QTest::addColumn<quint64>("totalBytes");
        QTest::addColumn<quint32>("load");
        QTest::addColumn<QString>("memory");
        QTest::addColumn<QString>("loadText");
        QTest::newRow("512 MiB, idle") << (quint64(512) << 20) << quint32(0) << "512 MB"
                                       << "0 %";
        // One byte less than 1024 MB must show as 1023 MB: the figure is cut off, not rounded to
        // the nearest.
        QTest::newRow("a byte short of 1 GiB")
            << (quint64(1024) << 20) - 1 << quint32(37) << "1023 MB"
            << "37 %";
        // The largest total that fits 32 bits: 4294967295 / 1048576 is 4095.99..., shown as 4095.
        // Read as a signed number it would be -1.
        QTest::newRow("all 32 bits set") << quint64(0xFFFFFFFFu) << quint32(100) << "4095 MB"
                                         << "100 %";
        // 24 GiB is 6 times 2^32, so a total squeezed into 32 bits would come out as 0 instead of
        // 24576 MB.
        QTest::newRow("24 GiB, beyond 32 bits") << (quint64(24) << 30) << quint32(63) << "24576 MB"
                                                << "63 %";
    }

    void memoryFigures() {
        QFETCH(quint64, totalBytes);
        QFETCH(quint32, load);
        // Set before the command runs, because the box takes its figures when it is shown.
        SetMemoryStatusProvider([=] { return Status(totalBytes, load); });
        WithAboutBox([](Tgywm* box) {
            QTEST(box->PhysMem->text(), "memory");
            QTEST(box->mm->text(), "loadText");
            // The label was empty when the box was built, so it must widen to the figure it
            // receives.
            QVERIFY(box->PhysMem->width() >=
                    box->PhysMem->fontMetrics().horizontalAdvance(box->PhysMem->text()));
        });
    }

    // Both locals are captured by reference: the test changes the total between readings, and the
    // count shows how often the box asked for one.
    void eachShowingIsANewBoxWithFreshFigures() {
        int reads = 0;
        std::uint64_t total = std::uint64_t(512) << 20;
        SetMemoryStatusProvider([&] {
            ++reads;
            return Status(total, 40);
        });
        WithAboutBox([&](Tgywm* box) {
            QCOMPARE(box->PhysMem->text(), QStringLiteral("512 MB"));
            // Read once per showing: a change while the box is open does not show.
            total = std::uint64_t(2048) << 20;
            // Gives a pending refresh the chance to run, so that an unchanged label means
            // something.
            QCoreApplication::processEvents();
            QCOMPARE(box->PhysMem->text(), QStringLiteral("512 MB"));
        });
        // A failed check in WithAboutBox returns from the helper but not from this test; going on
        // would add misleading failures.
        if (QTest::currentTestFailed())
            return;
        // Still one reading after the box has closed, so neither staying open nor closing causes
        // another.
        QCOMPARE(reads, 1);
        // The bar's "&A.关于" opens the same box, built and read anew.
        WithAboutBox(
            [&](Tgywm* box) {
                QVERIFY(box->isModal());
                // The total raised during the first showing appears now, which proves that nothing
                // was kept from the first box.
                QCOMPARE(box->PhysMem->text(), QStringLiteral("2048 MB"));
            },
            QStringLiteral("&A.关于"));
        QCOMPARE(reads, 2);
    }

    // The title panel, the content panel and the motto act as handles, for the left button alone.
    // The other rows make sure that a control lying on a handle, such as the logo on Panel3, does
    // not pass the drag on.
    void drag_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("title panel, left") << "Panel1" << Qt::LeftButton << true;
        QTest::newRow("content panel, left") << "Panel3" << Qt::LeftButton << true;
        QTest::newRow("motto, left") << "Label1" << Qt::LeftButton << true;
        QTest::newRow("title panel, right") << "Panel1" << Qt::RightButton << false;
        QTest::newRow("content panel, right") << "Panel3" << Qt::RightButton << false;
        QTest::newRow("motto, right") << "Label1" << Qt::RightButton << false;
        QTest::newRow("logo") << "Image1" << Qt::LeftButton << false;
        QTest::newRow("product name") << "Label2" << Qt::LeftButton << false;
        QTest::newRow("version line") << "Label4" << Qt::LeftButton << false;
        QTest::newRow("memory figure") << "PhysMem" << Qt::LeftButton << false;
        QTest::newRow("close panel") << "Panel4" << Qt::LeftButton << false;
    }

    void drag() {
        QFETCH(QString, place);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, moves);
        WithAboutBox([&](Tgywm* box) {
            auto* target = box->findChild<QWidget*>(place);
            QVERIFY(target);
            const QPoint start = box->pos();
            // The press position is kept in the control's coordinates and the pointer's in screen
            // coordinates, since the control's own coordinates shift as the box moves.
            const QPoint pressedAt = target->rect().center();
            const QPoint pointer = target->mapToGlobal(pressedAt);
            QTest::mousePress(target, button, {}, pressedAt);
            // The control moves with the window, so each pointer position is given
            // where it then lies on the control.
            for (const QPoint step : {QPoint(40, 25), QPoint(-30, 60)})
                QTest::mouseMove(target, target->mapFromGlobal(pointer + step));
            // Both steps count from the first pointer position, not from each other, so the box
            // ends at (-30, 60) from its start and not at the sum (10, 85). A box that added up
            // moves wrongly would miss this.
            QCOMPARE(box->pos(), moves ? start + QPoint(-30, 60) : start);
            QTest::mouseRelease(target, button, {},
                                target->mapFromGlobal(pointer + QPoint(-30, 60)));
            if (!box->isVisible())
                return; // the close panel closes on release

            // After the release the pointer moves on without the box.
            const QPoint settled = box->pos();
            // Label4 starts no drag itself, as its row above shows, so if the box moved now it
            // would be because the earlier drag had not ended with the release.
            QTest::mousePress(box->Label4, Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseMove(box->Label4, QPoint(50, 50));
            QTest::mouseRelease(box->Label4, Qt::LeftButton, {}, QPoint(50, 50));
            QCOMPARE(box->pos(), settled);
        });
    }

    // Unlike dragging, closing works with either button.
    void closePanelLooksPressedAndClosesOnRelease_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left button") << Qt::LeftButton;
        QTest::newRow("right button") << Qt::RightButton;
    }

    void closePanelLooksPressedAndClosesOnRelease() {
        QFETCH(Qt::MouseButton, button);
        WithAboutBox([&](Tgywm* box) {
            TPanel* panel = box->Panel4;
            QTest::mousePress(panel, button, {}, QPoint(100, 12));
            // The press alone changes the look and leaves the box open; closing waits for the
            // release.
            QCOMPARE(panel->BevelOuter(), bvLowered);
            QCOMPARE(panel->BevelInner(), bvLowered);
            QVERIFY(box->isVisible());
            QTest::mouseRelease(panel, button, {}, QPoint(100, 12));
            // Read after the box has closed: the test relies on the box outliving its closing
            // until the command ends, so that its panel can still be examined.
            QCOMPARE(panel->BevelOuter(), bvRaised);
            QCOMPARE(panel->BevelInner(), bvRaised);
            QVERIFY2(!box->isVisible(), "the release closes the box");
        });
    }

    void doubleClickOnTitleCloses() {
        WithAboutBox([](Tgywm* box) {
            const QPoint start = box->pos();
            QTest::mouseDClick(box->Panel1, Qt::LeftButton, {}, QPoint(30, 20));
            // This completes the double click; without it the button would count as still down.
            QTest::mouseRelease(box->Panel1, Qt::LeftButton, {}, QPoint(30, 20));
            QVERIFY(!box->isVisible());
            // Panel1 is also a drag handle, so the unchanged position shows that the double click
            // did not start a move.
            QCOMPARE(box->pos(), start);
        });
    }

    void closedOutsideTheAboutCommandItFreesItself() {
        // On the heap, since the box deletes itself when closed outside the command; one on the
        // stack would be destroyed twice.
        QPointer<Tgywm> box = new Tgywm(window_);
        box->show();
        QVERIFY(box->close());
        // The deletion may wait for the event loop, so the check keeps trying while events are
        // processed.
        QTRY_VERIFY2(box.isNull(), "a closed box is released, not merely hidden");
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a source file, not
// in a header.
ZANDREL_TEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
