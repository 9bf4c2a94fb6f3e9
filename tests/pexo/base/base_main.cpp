#include "pexo/base/message_handler.h"
#include "pexo/base/startup.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Child mode "fatal" (environment QFT_CHILD_MODE): the real handler meets a
// fatal message and must abort after writing its line to standard error.
static int runFatalChild()
{
    qInstallMessageHandler(messageOutputHandler);
    qFatal("fatal %s", "stop \xc3\xa4\xe2\x9c\x93");
    return 0; // not reached
}

int main(int argc, char** argv)
{
    if (qgetenv("QFT_CHILD_MODE") == "fatal")
        return runFatalChild();

    // Set before the first QSettings: Qt reads it once.
    QTemporaryDir oConfigHome;
    qputenv("XDG_CONFIG_HOME", oConfigHome.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApplication(argc, argv);
    NPexo::setApplicationIdentity();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
