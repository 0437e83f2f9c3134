// The help menu's commands and the menu bar's action items.
#include "app/Another.h"
#include "app/Unit1.h"

#include "platform/Application.h"
#include "platform/DisplayPath.h"
#include "platform/FileUtils.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <QPointer>
#include <QScopeGuard>

void TVuvirOvuzM::N2Click(TObject*) {
    // A new box for every showing, destroyed here exactly once, also when the
    // showing fails; its own request to be freed on close is only queued meanwhile.
    QPointer<Tgywm> box = new Tgywm(this);
    gywm = box;
    const auto destroy = qScopeGuard([&box] { delete box.data(); });
    box->ShowModal();
}

// The companion program is looked up anew on every choice, so it may come and go
// while the program runs.
void TVuvirOvuzM::N4Click(TObject*) {
    LaunchCompanion(QStringLiteral("2 4"));
}
void TVuvirOvuzM::N5Click(TObject*) {
    LaunchCompanion(QStringLiteral("2 2"));
}
void TVuvirOvuzM::N6Click(TObject*) {
    LaunchCompanion(QStringLiteral("2 1"));
}
void TVuvirOvuzM::N12Click(TObject*) {
    LaunchCompanion(QStringLiteral("2 3"));
}
void TVuvirOvuzM::N14Click(TObject*) {
    LaunchCompanion(QStringLiteral("2 5"));
}
void TVuvirOvuzM::N15Click(TObject*) {
    LaunchCompanion(QStringLiteral("2 6"));
}

void TVuvirOvuzM::N3Click(TObject*) {
    // The two lines are joined by a lone carriage return.
    MessageBoxA(this,
                tr("《Zandrel》是一个系列，支持对Windows系统所有文件的加密/解密！") + QChar('\r') +
                    tr(" （如：*.AVI;*.DAT;*.MP3;*.HTM;*.TXT;*.EXE;*.COM;*.BMP;*.JPG;*.GIF...）"),
                QStringLiteral("Zandrelv1.2"), MB_ICONINFORMATION);
}

void TVuvirOvuzM::N9Click(TObject*) {
    // Each language has its own readme beside the program.
    const QString readme = ProgramDirectory() + (Application->Language == UiLanguage::English
                                                     ? QStringLiteral("readme-en.txt")
                                                     : QStringLiteral("读我.txt"));
    if (FileExists(readme)) {
        ShellExecuteA(QStringLiteral("open"), readme, QString(), QString());
        return;
    }
    // Owned by the application window, so the main window stays usable meanwhile.
    MessageBoxA(Application->Handle(), tr("文件 \"%1\" 不存在！").arg(MessagePath(readme)),
                tr("Zandrelv1.2 文件监督：帮助失败！"), MB_ICONERROR);
}

void TVuvirOvuzM::N1Click(TObject*) {
    close();
}
