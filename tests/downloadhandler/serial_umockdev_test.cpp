// A whole serial flash through the tty node of a USB serial adapter that
// umockdev describes (its ioctls passed through to the pty behind it).
#include "serial_flash_fixture.h"

#include "downloadhandler/download_handler.h"
#include "usbmock/serial_adapter.h"
#include "usbmock/test_bed.h"

#include <QApplication>
#include <QMessageBox>

#include <string>
#include <unistd.h>

using NDownloadHandler::CDownloadHandler;

namespace NDownloadHandlerTest
{

namespace
{
// The usbmock main makes no application object; the dialogs need one. It
// stays until the process ends: destroyed after main, Qt's own objects would
// outlive it.
void application()
{
    static int s_iArgc = 1;
    static char s_acName[] = "test_downloadhandler_serial_usb";
    static char* s_apcArgv[] = {s_acName, nullptr};
    static QApplication* s_poApplication = new QApplication(s_iArgc, s_apcArgv);
    (void)s_poApplication;
}
} // namespace

class CUmockdevFlashTest : public CSerialFlashTest
{
protected:
    void SetUp() override
    {
        application();
        ASSERT_TRUE(m_oBed.isMocked());
        CSerialFlashTest::SetUp();
    }

    NUsbMock::CUsbTestBed m_oBed;
};

TEST_F(CUmockdevFlashTest, FlashesThroughAnAdaptersTtyNode)
{
    NUsbMock::CSerialPortSettings oSettings;
    // The tty exists only in this process, but its lock file is the
    // machine's: a name of this process's own keeps parallel runs apart.
    oSettings.m_strName = "ttyUSB" + std::to_string(::getpid());
    oSettings.m_strManufacturer = "FTDI";
    const NUsbMock::CSerialAdapter oAdapter = NUsbMock::addSerialAdapter(m_oBed, 1, 10, oSettings);
    ASSERT_GE(oAdapter.m_iMaster, 0);

    const NFirmware::CHeader oFileHeader = fileHeader(20000);
    const QString oFile = writeFlashFile(oFileHeader, 20000);
    const SBootOptions oOptions = flashOptions(oFile);
    CBootDevice oBoot(oOptions, oAdapter.m_iMaster, QString::fromStdString("/dev/" + oSettings.m_strName));
    oBoot.start();
    m_oDriver.thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    const SFlashOutcome oOutcome = runFlash(oHandler, {oBoot.port()}, {bootDevice(oBoot.port())}, oFileHeader, oFile);
    ASSERT_TRUE(oBoot.waitUntilDone(5000));

    EXPECT_EQ(oOutcome.iConnect, 0);
    EXPECT_TRUE(oOutcome.bSent);
    const NBootSim::SFlashRecord oRecord = oBoot.flash();
    EXPECT_EQ(oRecord.m_ui32RateAtFirstResponse, 115200u);
    EXPECT_EQ(oRecord.m_oMemory, oOptions.m_oFlash.m_oFile);
    EXPECT_EQ(oRecord.m_oPackets.size(), 3u);
    oBoot.stop();
}

} // namespace NDownloadHandlerTest
