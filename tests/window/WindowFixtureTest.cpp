// The fixture's own ways of reaching a widget that the window tests of coming
// features rely on: a key typed as the keyboard delivers it, a list of files dropped
// through the drag-and-drop events.
#include "tests/support/WindowFixture.h"
#include "tests/support/TestMain.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>

namespace {

// Takes drops of URL lists only, and keeps what it was given.
class DropTarget : public QWidget {
public:
    explicit DropTarget(QWidget* parent) : QWidget(parent) {
        setAcceptDrops(true);
        setGeometry(0, 0, 100, 40);
        show(); // made after the window was shown: only a visible widget is under the pointer
    }
    QList<QUrl> dropped;
    QList<int> keys;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        dropped = event->mimeData()->urls();
        event->acceptProposedAction();
    }
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

} // namespace

class WindowFixtureTest : public QObject {
    Q_OBJECT
private slots:
    void dropsReachTheTargetThatTakesThem() {
        WindowFixture window;
        auto* target = new DropTarget(window->Client());
        const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/tmp/密匙.key")),
                                QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))};
        QVERIFY(window.DropUrls(target, files));
        QCOMPARE(target->dropped, files);
        // A widget that takes no drops refuses them at the entry.
        QVERIFY(!window.DropUrls(window->Button2, files));
    }

    void keysReachTheTarget() {
        WindowFixture window;
        auto* target = new DropTarget(window->Client());
        window.PressKey(target, Qt::Key_Escape);
        QCOMPARE(target->keys, QList<int>{Qt::Key_Escape});
    }
};

ZANDREL_TEST_MAIN(WindowFixtureTest)
#include "WindowFixtureTest.moc"
