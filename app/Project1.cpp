// The program's entry: the application object, the main window and the event loop.
#include "app/AppIcon.h"
#include "app/Unit1.h"

#include "platform/Application.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    return application.RunGuarded([] {
        // Every window, the About box too, shows the icon the desktop entry names.
        Q_INIT_RESOURCE(resources);
        QGuiApplication::setDesktopFileName(DesktopFileName);
        QGuiApplication::setWindowIcon(ZandrelIcon());
        Application->Initialize();
        Application->Title = QStringLiteral("Zandrelv1.2");
        Application->CreateForm(VuvirOvuzM);
    });
}
