// The window in the language it runs in, English or Chinese: the same geometry in
// both, and every text whole in its control, measured with the fonts the window
// really uses (the window, the About box, the status line's messages and every
// message box). A screenshot of each form goes to the build folder's
// artifacts/english/ or artifacts/chinese/ to be looked at. The help menu opens
// the readme of the window's language.
#include "app/Another.h"
#include "app/StatusTexts.h"
#include "platform/Shell.h"
#include "platform/ShowMessageBox.h"
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>

namespace {

QString Artifacts() {
    return QStringLiteral(ZANDREL_ARTIFACTS_DIR) + (Application->Language == UiLanguage::English
                                                        ? QStringLiteral("/english")
                                                        : QStringLiteral("/chinese"));
}

void SaveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(Artifacts());
    QVERIFY2(widget->grab().save(Artifacts() + QLatin1Char('/') + name),
             qPrintable(QStringLiteral("cannot save %1 in %2").arg(name, Artifacts())));
}

int Advance(const QWidget* widget, const QString& text) {
    return widget->fontMetrics().horizontalAdvance(text);
}

// The height a text takes when it wraps at `width` in the widget's font.
int WrappedHeight(const QWidget* widget, const QString& text, int width) {
    return widget->fontMetrics()
        .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text)
        .height();
}

QString Where(const QWidget* widget, const QString& text) {
    return QStringLiteral("%1 %2 \"%3\" at %4,%5 size %6x%7 needs %8")
        .arg(widget->metaObject()->className(), widget->objectName(), text)
        .arg(widget->x())
        .arg(widget->y())
        .arg(widget->width())
        .arg(widget->height())
        .arg(widget->fontMetrics().horizontalAdvance(text));
}

QString TextOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return QString();
}

// No two of the visible controls directly inside `parent` overlap: a label that
// grew with its translation runs into its neighbour.
void ExpectNoOverlap(const QWidget* parent) {
    const QList<QWidget*> controls = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (!a->isVisible() || !b->isVisible())
                continue;
            QVERIFY2(!a->geometry().intersects(b->geometry()),
                     qPrintable(Where(a, TextOf(a)) + QStringLiteral(" overlaps ") +
                                Where(b, TextOf(b))));
        }
    }
}

// Every control directly inside `parent` lies within `area`.
void ExpectInside(const QWidget* parent, const QRect& area) {
    for (const QWidget* control : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisible())
            QVERIFY2(area.contains(control->geometry()),
                     qPrintable(Where(control, TextOf(control)) +
                                QStringLiteral(" leaves its parent's area")));
    }
}

// A push button shows its text whole with the style's margins on either side.
void ExpectButtonFits(const QAbstractButton* button) {
    const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    QVERIFY2(Advance(button, button->text()) + margins <= button->width(),
             qPrintable(Where(button, button->text())));
}

void ExpectLineFits(const QWidget* on, const QString& text, int width) {
    QVERIFY2(Advance(on, text) <= width, qPrintable(QStringLiteral("\"%1\" needs %2 pixels, has %3")
                                                        .arg(text)
                                                        .arg(Advance(on, text))
                                                        .arg(width)));
}

} // namespace

class FitTest : public CommandTest {
    Q_OBJECT
private slots:
    void initTestCase() {
        QCOMPARE(Application->Language, qEnvironmentVariable("LANGUAGE") == QLatin1String("en")
                                            ? UiLanguage::English
                                            : UiLanguage::Chinese);
    }

    void helpMenuOpensTheReadmeOfItsLanguage() {
        Workspace program;
        WriteBytes(program.Path("读我.txt"), "中文");
        WriteBytes(program.Path("readme-en.txt"), "English");
        SetProgramDirectoryOverride(program.Root());
        QStringList opened;
        SetDocumentOpener([&opened](const QString& path) { opened.append(path); });
        WindowFixture window;
        BoxRecorder boxes;
        window->N9->trigger();
        SetDocumentOpener(nullptr);
        const QString readme =
            Application->Language == UiLanguage::English ? "readme-en.txt" : "读我.txt";
        QCOMPARE(opened, QStringList{program.Path(readme)});
        QCOMPARE(boxes.Texts(), QStringList{});
    }

    void windowKeepsItsGeometry() {
        WindowFixture window;
        QCOMPARE(window->Client()->size(), QSize(474, 337));
        const std::pair<QWidget*, QRect> bounds[] = {
            {window->GroupBox1, {0, 0, 474, 89}},       {window->GroupBox2, {0, 89, 474, 220}},
            {window->Label2, {7, 12, 373, 67}},         {window->Button1, {391, 19, 72, 52}},
            {window->LabeledEdit3, {10, 38, 454, 20}},  {window->LabeledEdit2, {10, 80, 453, 20}},
            {window->LabeledEdit4, {10, 124, 453, 20}}, {window->LabeledEdit1, {10, 169, 181, 20}},
            {window->Button2, {250, 158, 100, 30}},     {window->Button3, {363, 158, 100, 30}},
            {window->ProgressBar1, {2, 201, 470, 17}},  {window->Panel1, {0, 319, 474, 18}},
        };
        for (const auto& [control, rect] : bounds)
            QCOMPARE(control->geometry(), rect);
        SaveScreenshot(&*window, QStringLiteral("main-window.png"));
    }

    void windowTextsFit() {
        WindowFixture window;
        for (const QPushButton* button : {window->Button1, window->Button2, window->Button3})
            ExpectButtonFits(button);
        for (const QGroupBox* group : {window->GroupBox1, window->GroupBox2}) {
            // The caption stands 6 pixels in, with 2 pixels on either side of it.
            ExpectLineFits(group, group->title(), group->width() - 2 * (6 + 2));
        }
        for (const TLabeledEdit* field : {window->LabeledEdit1, window->LabeledEdit2,
                                          window->LabeledEdit3, window->LabeledEdit4}) {
            QVERIFY2(field->EditLabel->width() >=
                         Advance(field->EditLabel, field->EditLabel->text()),
                     qPrintable(Where(field->EditLabel, field->EditLabel->text())));
        }
        ExpectNoOverlap(window->GroupBox2);
        ExpectInside(window->GroupBox2, window->GroupBox2->rect().adjusted(2, 2, -2, -2));
        ExpectInside(window->GroupBox1, window->GroupBox1->rect().adjusted(2, 2, -2, -2));

        const TLabel* intro = window->Label2;
        QVERIFY2(WrappedHeight(intro, intro->text(), intro->width()) <= intro->height(),
                 qPrintable(QStringLiteral("the intro text needs %1 of %2 pixels")
                                .arg(WrappedHeight(intro, intro->text(), intro->width()))
                                .arg(intro->height())));

        // Every hint the status line can show, on one line.
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            if (const QString hint = LongHint(HintOf(control)); !hint.isEmpty())
                ExpectLineFits(window->Panel1, hint, window->Panel1->CaptionRect().width());
        }
        // The menu bar keeps its four items on one line.
        const QList<QAction*> items = window->MainMenu1->actions();
        QVERIFY(!items.isEmpty());
        QVERIFY(window->MainMenu1->actionGeometry(items.last()).right() < window->width());
        QCOMPARE(window->MainMenu1->actionGeometry(items.last()).top(),
                 window->MainMenu1->actionGeometry(items.first()).top());
    }

    // What the status line says while an encryption runs, when a close waits for it,
    // after a cancel and after a finished run: each on one line.
    void statusMessagesFit() {
        Workspace workspace;
        const QString key = workspace.Path("a.key");
        WriteFullKeyFile(key);
        WriteBytes(workspace.Path("in.bin"), SampleBytes(300000));
        WindowFixture window;
        QVERIFY(window.ChooseAll(key, workspace.Path("in.bin"), workspace.Path("out.txt")));

        QStringList messages;
        QTimer::singleShot(0, &*window, [&] {
            messages << window->Panel1->Caption();
            window->close(); // waits for the operation
            messages << window->Panel1->Caption();
            window.PressKey(&*window, Qt::Key_Escape);
        });
        window.Encrypt();
        messages << window->Panel1->Caption();
        window.Encrypt();
        messages << window->Panel1->Caption();
        QCOMPARE(messages.size(), 4);
        for (const QString& message : messages) {
            QVERIFY(!message.isEmpty());
            ExpectLineFits(window->Panel1, message, window->Panel1->CaptionRect().width());
        }
        QCOMPARE(QSet<QString>(messages.begin(), messages.end()).size(), 4);
        SaveScreenshot(&*window, QStringLiteral("main-window-finished.png"));
    }

    // A failure's line names its cause: every cause the window has words for, after
    // the longer of the two operations' names.
    void failureMessagesFit() {
        WindowFixture window;
        using namespace StatusTexts;
        const QString causes[] = {OutputNameTaken(),
                                  OutputNotMoved(),
                                  OutputNotCreated(),
                                  OutputNotWritten(),
                                  OutputFolderMissing(),
                                  FolderNotRestored(),
                                  KeyMissing(),
                                  KeyNotValid(),
                                  InputMissing(),
                                  InputNotCipherText(),
                                  ByteNotInKey(),
                                  FileInUse(),
                                  AccessDenied(),
                                  KeyNotAFile(),
                                  InputNotAFile(),
                                  NoSpace(),
                                  TooLarge(),
                                  InputChanged(),
                                  OutOfMemory(),
                                  Unknown()};
        for (const QString& operation : {Encrypting(), Decrypting()}) {
            for (const QString& cause : causes)
                ExpectLineFits(window->Panel1, Failed(operation, cause),
                               window->Panel1->CaptionRect().width());
        }
    }

    void aboutBoxFits() {
        WindowFixture window;
        bool checked = false;
        QVERIFY(window.WhileAboutBoxShows([&](Tgywm& shown) {
            Tgywm* box = &shown;
            QCOMPARE(box->size(), QSize(271, 362));
            const QRect inside = box->Panel3->CaptionRect();
            ExpectNoOverlap(box->Panel3);
            ExpectInside(box->Panel3, inside);
            for (const TLabel* label : box->Panel3->findChildren<TLabel*>()) {
                if (!label->wordWrap())
                    QVERIFY2(label->width() >= Advance(label, label->text()),
                             qPrintable(Where(label, label->text())));
            }
            const TLabel* motto = box->Label1;
            QVERIFY2(WrappedHeight(motto, motto->text(), motto->width()) <= motto->height(),
                     qPrintable(QStringLiteral("the motto needs %1 of %2 pixels")
                                    .arg(WrappedHeight(motto, motto->text(), motto->width()))
                                    .arg(motto->height())));
            for (const TPanel* panel : {box->Panel1, box->Panel4})
                ExpectLineFits(panel, panel->Caption(), panel->CaptionRect().width());
            SaveScreenshot(box, QStringLiteral("about.png"));
            checked = true;
        }));
        QVERIFY(checked);
    }

    // Every box the window shows, brought up as a user brings it up, then shown
    // for real: its text, title and buttons whole.
    void messageBoxesFit() {
        Workspace workspace;
        const QString key = workspace.Path("a.key");
        WriteFullKeyFile(key);
        WriteBytes(workspace.Path("empty.key"), {});
        WriteBytes(workspace.Path("in.bin"), SampleBytes(100));
        const QString input = workspace.Path("in.bin");
        const QString output = workspace.Path("out.txt");
        const QString missing = workspace.Path("missing");

        // The window lives on: the introduction's box is owned by it.
        WindowFixture window;
        QList<MessageBoxRequest> requests;
        {
            BoxRecorder boxes;
            window.Encrypt(); // no key chosen
            QVERIFY(window.Choose(window->LabeledEdit3, missing));
            window.Encrypt(); // no input chosen
            QVERIFY(window.Choose(window->LabeledEdit2, missing));
            window.Encrypt(); // no output chosen
            QVERIFY(window.Choose(window->LabeledEdit4, output));
            window.Encrypt(); // the key is missing
            QVERIFY(window.Choose(window->LabeledEdit3, key));
            window.Encrypt(); // the input is missing
            QVERIFY(window.Choose(window->LabeledEdit2, input));
            QVERIFY(window.Choose(window->LabeledEdit4, input));
            window.Encrypt(); // the output is the input
            QVERIFY(window.Choose(window->LabeledEdit4, output));
            QVERIFY(window.Choose(window->LabeledEdit3, workspace.Path("empty.key")));
            window.Encrypt(); // the key cannot be loaded
            window.Decrypt();
            // An older backup holds the backup name: the box's second line names it.
            WriteBytes(workspace.Path("k.key"), "old key");
            WriteBytes(workspace.Path("k.BAK"), "older key");
            QVERIFY(window.CreateKey(workspace.Path("k.key")));
            window->N3->trigger(); // the introduction
            window->N9->trigger(); // no readme beside the program
            requests = boxes.list;
        }
        QCOMPARE(requests.size(), 11);

        for (qsizetype i = 0; i < requests.size(); ++i) {
            const MessageBoxRequest& request = requests[i];
            bool checked = false;
            WhenABoxShows inspect([&](QMessageBox* box) {
                const auto closeBox = qScopeGuard([box] { box->close(); });
                const int titleWidth = TitleBarWidthFor(box->windowTitle(), box->screen());
                QVERIFY2(box->width() >= titleWidth, qPrintable(box->windowTitle()));
                for (const QLabel* label : box->findChildren<QLabel*>()) {
                    if (label->isVisible() && !label->text().isEmpty())
                        QVERIFY2(label->size().expandedTo(label->sizeHint()) == label->size(),
                                 qPrintable(Where(label, label->text())));
                }
                for (const QAbstractButton* button : box->findChildren<QAbstractButton*>())
                    ExpectButtonFits(button);
                SaveScreenshot(box,
                               QStringLiteral("box-%1.png").arg(i + 1, 2, 10, QLatin1Char('0')));
                checked = true;
            });
            ShowMessageBox(request);
            QVERIFY2(checked, qPrintable(request.text));
        }
    }
};

ZANDREL_TEST_MAIN(FitTest)
#include "FitTest.moc"
