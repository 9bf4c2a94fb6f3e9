#include "pexo/base/pexo_global.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Settings and Assistant's cache go to temporary places; the settings object
// is initialised as start-up does, so that the help directory is the build's
// rc/help beside bin/.
int main(int argc, char** argv)
{
    QTemporaryDir oHome;
    qputenv("HOME", oHome.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (oHome.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (oHome.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (oHome.path() + "/.cache").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApplication(argc, argv);
    QCoreApplication::setOrganizationName("QUILMORAN");
    QCoreApplication::setApplicationName("Quilmoran Flash Tool");
    if (!NPexo::CGlobal::instance()->initialize())
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
