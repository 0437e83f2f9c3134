// The program's entry: the application object, the main window and the event loop.
#include "Unit1.h"

#include "platform/Application.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    return application.RunGuarded([] {
        Application->Initialize();
        Application->Title = QStringLiteral("Zandrelv1.2");
        Application->CreateForm(VuvirOvuzM);
    });
}
