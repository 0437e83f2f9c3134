// The program's entry: the application object, the main window and the event loop.
#include "Unit1.h"

#include "platform/Application.h"
#include "platform/Exception.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    try {
        Application->Initialize();
        Application->Title = QStringLiteral("Zandrelv1.2");
        Application->CreateForm(VuvirOvuzM);
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        // Whatever else was thrown says nothing the user could read: an empty box.
        Application->ShowException(Exception(QString()));
    }
    return 0;
}
