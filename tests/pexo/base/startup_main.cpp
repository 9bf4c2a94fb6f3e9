/*
 * Runs as a child that performs one start-up step when QFT_CHILD_MODE is set, and as the test
 * program otherwise.
 */
#include "startup_child.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const QByteArray oMode = qgetenv("QFT_CHILD_MODE");
    if (!oMode.isEmpty())
        return NStartupTest::runChild(oMode, argc, argv);

    // Keeps settings written by this process out of the user's own store.
    QTemporaryDir oConfigHome;
    qputenv("XDG_CONFIG_HOME", oConfigHome.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
