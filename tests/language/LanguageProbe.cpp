// Prints the language the program's window would speak in this environment and
// the create button's text as that window shows it, so that a script can start
// it under each setting of LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
#include "app/Unit1.h"
#include "platform/Application.h"

#include <QPushButton>
#include <cstdio>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.Initialize();
    const char* language = Application->Language == UiLanguage::English ? "English" : "Chinese";
    TVuvirOvuzM window(nullptr);
    std::printf("%s %s\n", language, window.Button2->text().toUtf8().constData());
    return 0;
}
