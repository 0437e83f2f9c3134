#pragma once
// main() for the window tests: the program's own application object (which
// catches exceptions at dispatch and runs the idle hint rule), then Qt Test.
// Test mode keeps what Qt's file dialog remembers out of the user's settings.
#include "platform/Application.h"
#include <QStandardPaths>
#include <QtTest>

#define ZANDREL_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        TApplication application(argc, argv);                                                      \
        application.Initialize();                                                                  \
        application.Title = QStringLiteral("Zandrelv1.2");                                         \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
