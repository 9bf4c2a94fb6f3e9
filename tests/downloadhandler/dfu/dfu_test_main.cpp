// main() of the USB download handler's tests: a QApplication on the main
// thread, the program's settings under a temporary XDG_CONFIG_HOME holding
// the simulator's vendor id and session key, and the connection thread
// stopped before the process ends.

#include "deviceconnection/device_connection_thread.h"
#include "dfusim/sim_constants.h"
#include "usb/dfu_cic/session_key.h"
#include "usb/dfu_cic/vendor_id.h"
#include "usbmock/test_bed.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

// Exits with 77, the usual status for a skipped test, when the mocking preload is absent, so a
// missing preload does not count as a failure.
int main(int a_iArgc, char** a_ppcArgv)
{
    // A platform chosen by the caller is kept; offscreen is only the fallback for a run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&a_iArgc, a_ppcArgv);
    if (!NUsbMock::CUsbTestBed::isPreloadActive())
    {
        std::fprintf(stderr, "umockdev preload not active: skipping the tests against mocked USB devices\n");
        return 77;
    }

    // Declared before the application object and so destroyed after it: the settings folder
    // outlives everything that may still use it.
    QTemporaryDir oConfigHome;
    if (!oConfigHome.isValid())
    {
        std::fprintf(stderr, "no temporary folder for the settings\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", oConfigHome.path().toLocal8Bit());
    QApplication oApplication(a_iArgc, a_ppcArgv);
    qRegisterMetaType<TPortList>("TPortList");
    qRegisterMetaType<TDeviceList>("TDeviceList");
    {
        // The block ends the QSettings object, whose destructor writes the values out, before a
        // test can read them.
        QSettings oSettings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
        // Four hexadecimal digits, padded with zeros: 0xabc would be stored as "0x0abc".
        oSettings.setValue(QLatin1String(qx_usb::dfu_cic::vendorIdSettingName()),
                           QStringLiteral("0x%1").arg(NDfuSim::SIM_VENDOR_ID, 4, 16, QLatin1Char('0')));
        oSettings.setValue(QLatin1String(qx_usb::dfu_cic::sessionKeySettingName()),
                           QString::fromLatin1(NDfuSim::SIM_SESSION_KEY));
    }

    const int iResult = RUN_ALL_TESTS();

    NDeviceConnection::CDeviceConnectionThread& roThread = NDeviceConnection::CDeviceConnectionThread::instance();
    if (roThread.isRunning())
    {
        roThread.stop();
        roThread.timeoutTimerSlot();
        // A thread still running after ten seconds fails the run even if each test passed, since
        // iResult is then dropped.
        if (!roThread.wait(10000))
        {
            std::fprintf(stderr, "the connection thread did not stop\n");
            return 1;
        }
    }
    return iResult;
}
