// The window as a screen reader reads it through Qt's accessibility interface, in
// the language it runs in: every control that takes the focus has a name of its
// own, each field is named by its label and described by its hint, the progress
// bar has a name and a value, and the status line is a status bar whose messages
// are announced; the About box and the message boxes likewise.
#include "app/Another.h"
#include "platform/ShowMessageBox.h"
#include "tests/commands/CommandFiles.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
    return found;
}

QString NameOf(QObject* object) {
    QAccessibleInterface* accessible = Accessible(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Every interface below `root`, as a screen reader walks the tree.
void Walk(QAccessibleInterface* root, QList<QAccessibleInterface*>& found) {
    if (!root)
        return;
    found.append(root);
    for (int i = 0; i < root->childCount(); ++i)
        Walk(root->child(i), found);
}

// While it lives, accessibility is on, as when a screen reader listens (Qt raises
// no events otherwise), and the name changes Qt would hand the screen reader are
// recorded, with the name each object then has.
class ScreenReader {
public:
    ScreenReader() {
        Current() = this;
        if (QPlatformAccessibility* platform =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(true);
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (Current() && event->type() == QAccessible::NameChanged)
                Current()->heard.append({event->object(), NameOf(event->object())});
        });
    }
    ~ScreenReader() {
        QAccessible::installUpdateHandler(nullptr);
        if (QPlatformAccessibility* platform =
                QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(false);
        Current() = nullptr;
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool Listening() const { return QAccessible::isActive(); }
    QStringList HeardFrom(const QObject* object) const {
        QStringList names;
        for (const auto& [from, name] : heard) {
            if (from == object)
                names.append(name);
        }
        return names;
    }

private:
    static ScreenReader*& Current() {
        static ScreenReader* current = nullptr;
        return current;
    }
    QList<std::pair<QObject*, QString>> heard;
};

} // namespace

class AccessibilityTest : public CommandTest {
    Q_OBJECT
private slots:
    void focusableControlsHaveNamesOfTheirOwn() {
        WindowFixture window;
        QStringList names;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus ||
                qobject_cast<QMenuBar*>(control))
                continue;
            const QString name = NameOf(control);
            QVERIFY2(!name.isEmpty(), control->metaObject()->className());
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.append(name);
        }
        // The three buttons and the four fields.
        QCOMPARE(names.size(), 7);
    }

    void fieldsAreNamedByTheirLabelsAndDescribedByTheirHints() {
        WindowFixture window;
        for (TLabeledEdit* field : {window->LabeledEdit1, window->LabeledEdit2,
                                    window->LabeledEdit3, window->LabeledEdit4}) {
            QAccessibleInterface* accessible = Accessible(field);
            QVERIFY(accessible);
            QCOMPARE(accessible->role(), QAccessible::EditableText);
            QCOMPARE(accessible->text(QAccessible::Name), field->EditLabel->text());
            // What the status line shows with the pointer over the field.
            QTest::mouseMove(field);
            Application->UpdateHintNow();
            QVERIFY(!window->Panel1->Caption().isEmpty());
            QCOMPARE(accessible->text(QAccessible::Description), window->Panel1->Caption());
        }
        for (QPushButton* button : {window->Button1, window->Button2, window->Button3}) {
            QTest::mouseMove(button);
            Application->UpdateHintNow();
            QCOMPARE(Accessible(button)->text(QAccessible::Name), button->text());
            QCOMPARE(Accessible(button)->text(QAccessible::Description), window->Panel1->Caption());
        }
    }

    void progressBarHasANameAndItsValue() {
        WindowFixture window;
        QAccessibleInterface* bar = Accessible(window->ProgressBar1);
        QVERIFY(bar);
        QCOMPARE(bar->role(), QAccessible::ProgressBar);
        QVERIFY(!bar->text(QAccessible::Name).isEmpty());
        QVERIFY(bar->text(QAccessible::Name) != window->GroupBox2->title());
        QVERIFY(bar->valueInterface());
        window->ProgressBar1->setValue(40);
        QCOMPARE(bar->valueInterface()->currentValue().toInt(), 40);
        window->ProgressBar1->setValue(0);
    }

    void statusLineAnnouncesItsMessages() {
        Workspace workspace;
        const QString key = workspace.Path("a.key");
        WriteFullKeyFile(key);
        WriteBytes(workspace.Path("in.bin"), SampleBytes(1000));
        WindowFixture window;

        // Reachable from the window, as a status bar.
        QList<QAccessibleInterface*> tree;
        Walk(Accessible(&*window), tree);
        QAccessibleInterface* status = Accessible(window->Panel1);
        QVERIFY(tree.contains(status));
        QCOMPARE(status->role(), QAccessible::StatusBar);

        // Each message is announced as it comes, and what the screen reader then
        // reads there is the message: the hint, the running operation, its end.
        QVERIFY(window.ChooseAll(key, workspace.Path("in.bin"), workspace.Path("out.txt")));
        ScreenReader reader;
        QVERIFY(reader.Listening());
        QStringList shown;
        const auto look = [&] { shown.append(window->Panel1->Caption()); };
        QTest::mouseMove(window->Button1);
        Application->UpdateHintNow();
        look();
        QTimer::singleShot(0, &*window, look);
        window.Encrypt();
        look();
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), 3);
        QVERIFY(!shown.contains(QString()));
        QCOMPARE(reader.HeardFrom(window->Panel1), shown);
        QCOMPARE(status->text(QAccessible::Name), shown.last());
    }

    void aboutBoxReadsAsItShows() {
        WindowFixture window;
        bool checked = false;
        QVERIFY(window.WhileAboutBoxShows([&](Tgywm& shown) {
            Tgywm* box = &shown;
            QAccessibleInterface* close = Accessible(box->Panel4);
            QCOMPARE(close->role(), QAccessible::Button);
            QCOMPARE(close->text(QAccessible::Name), box->Panel4->Caption());
            QCOMPARE(NameOf(box->Panel1), box->Panel1->Caption());
            QList<QAccessibleInterface*> tree;
            Walk(Accessible(box), tree);
            QStringList names;
            for (QAccessibleInterface* node : tree)
                names.append(node->text(QAccessible::Name));
            for (TLabel* label : box->findChildren<TLabel*>()) {
                if (!label->text().isEmpty())
                    QVERIFY2(names.contains(label->text()), qPrintable(label->text()));
            }
            checked = true;
        }));
        QVERIFY(checked);
    }

    void messageBoxReadsItsTextAndButtons() {
        WindowFixture window;
        MessageBoxRequest request;
        {
            BoxRecorder boxes;
            window.Decrypt(); // no key chosen
            QCOMPARE(boxes.list.size(), 1);
            request = boxes.list.first();
        }
        bool checked = false;
        WhenABoxShows inspect([&](QMessageBox* box) {
            const auto closeBox = qScopeGuard([box] { box->close(); });
            QList<QAccessibleInterface*> tree;
            Walk(Accessible(box), tree);
            QStringList names;
            for (QAccessibleInterface* node : tree)
                names.append(node->text(QAccessible::Name));
            QVERIFY2(names.contains(request.text), qPrintable(names.join(" / ")));
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                QVERIFY2(names.contains(button->text().remove(QLatin1Char('&'))),
                         qPrintable(names.join(" / ")));
            checked = true;
        });
        ShowMessageBox(request);
        QVERIFY(checked);
    }
};

ZANDREL_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
