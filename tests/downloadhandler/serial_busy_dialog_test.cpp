// The serial flash's dialogs against the user's ways to end them: a busy
// dialog without Cancel stays up through Escape and close requests, and
// the flash goes on as if nothing had been pressed; a dialog with Cancel
// still takes Escape and its window's close as Cancel.
#include "serial_flash_fixture.h"

#include "downloadhandler/download_handler.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include <atomic>
#include <functional>
#include <ostream>

using NDownloadHandler::CDownloadHandler;
using NDownloadHandler::CDownloadHandlerIf;
using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;

namespace NDownloadHandlerTest
{

namespace
{
bool anyProgressDialogUp()
{
    for (QWidget* poWidget : QApplication::topLevelWidgets())
    {
        if (qobject_cast<QProgressDialog*>(poWidget) != nullptr && poWidget->isVisible())
            return true;
    }
    return false;
}

struct SBusyCase
{
    const char* pcName;
    const char* pcLabel;
    // Keeps the dialog up until *a_pbTried holds, or for long enough.
    std::function<void(SBootOptions&, const std::atomic<bool>* a_pbTried)> oHoldUp;
};

void PrintTo(const SBusyCase& a_roCase, std::ostream* a_poStream)
{
    *a_poStream << a_roCase.pcName;
}

class CBusyDialogTest : public CSerialFlashTest, public ::testing::WithParamInterface<SBusyCase>
{
};
} // namespace

TEST_P(CBusyDialogTest, StaysUpThroughEscapeAndCloseRequestsAndTheFlashSucceeds)
{
    const NFirmware::CHeader oFileHeader = fileHeader(20000);
    const QString oFile = writeFlashFile(oFileHeader, 20000);
    SBootOptions oConfig = flashOptions(oFile);
    std::atomic<bool> bTried {false};
    GetParam().oHoldUp(oConfig, &bTried);
    CBootDevice oSim(oConfig);
    oSim.start();

    QStringList oEndingWays;
    m_oDriver.thenClick(QMessageBox::Yes)
        .then({CDialogDriver::tryToEnd(&oEndingWays), [&bTried](QWidget*) { bTried = true; }}, true,
              CDialogDriver::labelContains(GetParam().pcLabel))
        .thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    const QString oPort = oSim.port();
    const SFlashOutcome oOutcome = runFlash(oHandler, {oPort}, {bootDevice(oPort)}, oFileHeader, oFile);
    ASSERT_TRUE(oSim.waitUntilDone(5000));

    EXPECT_TRUE(bTried);
    EXPECT_TRUE(oEndingWays.isEmpty()) << oEndingWays.join(", ").toStdString();
    EXPECT_EQ(oOutcome.iConnect, 0);
    EXPECT_EQ(oOutcome.iHeader, 0);
    EXPECT_EQ(oOutcome.iTransferInfo, 0);
    EXPECT_TRUE(oOutcome.bSent);
    EXPECT_EQ(oSim.flash().m_oMemory, oConfig.m_oFlash.m_oFile);
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 2);
    EXPECT_EQ(oBoxes[1].m_oInformativeText,
              "Device has been successfully flashed. Please, check all configuration data.");
    // Its step closed it.
    EXPECT_FALSE(anyProgressDialogUp());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, CBusyDialogTest,
    ::testing::Values(
        // A boot program still erasing: its noise holds the wait until the
        // user has tried everything.
        SBusyCase {"PreparingDownload", "Preparing download",
                   [](SBootOptions& a_roOptions, const std::atomic<bool>* a_pbTried) {
                       a_roOptions.m_oFlash.m_oNoiseUntil = [a_pbTried] { return a_pbTried->load(); };
                   }},
        // Packets that cross the line at its rate: three blocks take about
        // two seconds at 115200 Bd.
        SBusyCase {"FlashingDevice", "Flashing device",
                   [](SBootOptions& a_roOptions, const std::atomic<bool>*) { a_roOptions.m_oFlash.m_bPaced = true; }}),
    [](const ::testing::TestParamInfo<SBusyCase>& a_roInfo) { return std::string(a_roInfo.param.pcName); });

namespace
{
struct SCancelCase
{
    const char* pcName;
    CDialogDriver::TAction oAction;
};

void PrintTo(const SCancelCase& a_roCase, std::ostream* a_poStream)
{
    *a_poStream << a_roCase.pcName;
}

class CCancelDialogTest : public CSerialFlashTest, public ::testing::WithParamInterface<SCancelCase>
{
};
} // namespace

// "Reading device information" has Cancel: Escape and its window's close
// cancel the header exchange, and the boot program gets no header.
TEST_P(CCancelDialogTest, CancelsTheStep)
{
    SBootOptions oConfig;
    oConfig.m_oDeviceHeader = serialized(deviceHeader());
    oConfig.m_oDeviceHeader.resize(47);
    CBootDevice oSim(oConfig);
    oSim.start();
    m_oDriver.then({GetParam().oAction}, true, CDialogDriver::labelContains("Reading device information"));
    CDownloadHandler oHandler(0, 0, 0);
    const QString oPort = oSim.port();
    const SFlashOutcome oOutcome = runFlash(oHandler, {oPort}, {bootDevice(oPort)}, fileHeader(100), QString());
    oSim.stop();

    EXPECT_EQ(m_oDriver.pendingSteps(), 0);
    EXPECT_EQ(oOutcome.iConnect, 0);
    EXPECT_EQ(oOutcome.iHeader, CDownloadHandlerIf::E_RESULT_CANCELED);
    EXPECT_EQ(oOutcome.iTransferInfo, -1);
    EXPECT_TRUE(oSim.session().m_oToolHeader.empty());
    EXPECT_TRUE(m_oDriver.records("QMessageBox").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, CCancelDialogTest,
                         ::testing::Values(SCancelCase {"Escape", CDialogDriver::escape()},
                                           SCancelCase {"WindowClose", CDialogDriver::closeWindow()}),
                         [](const ::testing::TestParamInfo<SCancelCase>& a_roInfo) {
                             return std::string(a_roInfo.param.pcName);
                         });

} // namespace NDownloadHandlerTest
