// Runs one encrypt or decrypt command in the real main window on the offscreen
// platform, as a child of the fault tests: so a test can kill it in the middle,
// bound its time and memory, or run it as another user.
//   faults_window_command encrypt|decrypt KEY INPUT OUTPUT START PLACEHOLDER
// Prints "box: <text>" for every box (answered with OK), then "finished".
#include "tests/support/WindowFixture.h"

#include "platform/Application.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s encrypt|decrypt KEY INPUT OUTPUT START PLACEHOLDER\n",
                     argv[0]);
        return 2;
    }
    TApplication application(argc, argv);
    application.Initialize();
    application.Title = QStringLiteral("Zandrelv1.2");
    const QString command = QString::fromLocal8Bit(argv[1]);
    auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };

    WindowFixture window;
    BoxRecorder boxes;
    boxes.whileShown = [](const MessageBoxRequest& box) {
        std::printf("box: %s\n", box.text.toUtf8().constData());
        std::fflush(stdout);
    };
    if (!window.ChooseAnyPaths(arg(2), arg(3), arg(4), arg(6))) {
        std::fprintf(stderr, "the files could not be chosen through the dialogs\n");
        return 3;
    }
    window->LabeledEdit1->setText(arg(5));
    if (command == QLatin1String("encrypt"))
        window.Encrypt();
    else
        window.Decrypt();
    std::printf("finished\n");
    std::fflush(stdout);
    return 0;
}
