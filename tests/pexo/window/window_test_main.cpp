#include <QApplication>
#include <gtest/gtest.h>

#include "window_test_env.h"

// CTest lists the cases of these binaries by running them without the
// tests' environment, so the suppressions of Qt's own leaks that the
// environment names are also built in.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    NPexoTest::setUpProcess();
    return RUN_ALL_TESTS();
}
