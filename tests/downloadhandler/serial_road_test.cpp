// The running-firmware road: the real connection thread's port link to the
// simulated device (link protocol, data channel, PIN commands), the real
// access handler, factory and rule objects, the bootloader command, and the
// boot program that takes the line over when the device resets.
#include "serial_flash_fixture.h"

#include "bootsim/reset_relay.h"
#include "deviceconnection/device_connection_thread.h"
#include "downloadhandler/download_handler.h"
#include "serialsim/sim_data_channel.h"
#include "serialsim/sim_pin_device.h"
#include "serialsim/simulated_device.h"

#include <QMessageBox>

using NBootSim::CResetRelay;
using NDownloadHandler::CDownloadHandler;
using NDownloadHandler::CDownloadHandlerIf;
using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;

namespace NDownloadHandlerTest
{

namespace
{
// The connection thread runs for the whole binary, as in the program, and
// is stopped as the main window stops it before the process ends.
class CConnectionThreadEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qRegisterMetaType<TPortList>("TPortList");
        qRegisterMetaType<TDeviceList>("TDeviceList");
        NDeviceConnection::CDeviceConnectionThread::instance().start();
    }
    void TearDown() override
    {
        NDeviceConnection::CDeviceConnectionThread& roThread = NDeviceConnection::CDeviceConnectionThread::instance();
        roThread.stop();
        roThread.timeoutTimerSlot();
        roThread.wait(10000);
    }
};
const ::testing::Environment* const g_poThreadEnvironment =
    ::testing::AddGlobalTestEnvironment(new CConnectionThreadEnvironment);

constexpr std::uint32_t MASTER = NSerialSim::CSimPinDevice::LEVEL_MASTER;

// One line: the running firmware on it until its reset, then the boot
// program. Members in the order that lets the firmware go first.
class CRunningDevice
{
public:
    explicit CRunningDevice(SBootOptions a_oBoot)
        : m_oBoot(withTakeOver(std::move(a_oBoot), this)), m_oDevice(m_oBoot.master())
    {
        m_oPins.setPin(MASTER, 6, 20817);
        m_oPins.setCurrentLevel(MASTER);
        m_oBoot.start();
    }
    ~CRunningDevice() { m_oBoot.stop(); }

    QString port() const { return m_oBoot.port(); }
    CBootDevice& boot() { return m_oBoot; }
    NSerialSim::CSimulatedDevice& device() { return m_oDevice; }
    NSerialSim::CSimPinDevice& pins() { return m_oPins; }
    CResetRelay& relay() { return m_oRelay; }

    TDeviceInfo listed(const CDeviceID& a_roId = CDeviceID(1, 7, 1)) const
    {
        TDeviceInfo oDevice;
        oDevice.m_oPort = port();
        oDevice.m_ui32MagicNumber = NFirmware::MAGIC_QXFW;
        oDevice.m_oDeviceID = a_roId;
        oDevice.m_oHardwareVersion = NFirmware::CVersion(1, 0, 0, 0);
        oDevice.m_oFirmwareVersion = NFirmware::CVersion(1, 0, 0, 0);
        oDevice.m_oBootloaderVersion = NFirmware::CVersion(0, 30, 0, 0);
        return oDevice;
    }

private:
    static SBootOptions withTakeOver(SBootOptions a_oBoot, CRunningDevice* a_poSelf)
    {
        a_oBoot.m_oTakeOverWhen = [a_poSelf] { return a_poSelf->m_oRelay.resetDone(); };
        // The firmware leaves the line; the master stays with the line's
        // owner.
        a_oBoot.m_oHandOver = [a_poSelf] { a_poSelf->m_oDevice.hangUp(); };
        return a_oBoot;
    }

    CBootDevice m_oBoot;
    NSerialSim::CSimulatedDevice m_oDevice;
    NSerialSim::CSimDataChannel m_oData {m_oDevice};
    NSerialSim::CSimPinDevice m_oPins {m_oDevice, m_oData};
    CResetRelay m_oRelay {m_oDevice, m_oPins};
};

QStringList texts(const QList<CDialogRecord>& a_roRecords)
{
    QStringList oTexts;
    for (const CDialogRecord& roRecord : a_roRecords)
        oTexts << roRecord.m_oText;
    return oTexts;
}

std::vector<std::uint32_t> words(const std::vector<std::uint8_t>& a_roBytes)
{
    std::vector<std::uint32_t> oWords;
    for (std::size_t u = 0; u + 4 <= a_roBytes.size(); u += 4)
        oWords.push_back(NSerialSim::NDataBytes::toU32(a_roBytes, u));
    return oWords;
}

class CRoadTest : public CSerialFlashTest
{
};
} // namespace

// The device is at Master already: no login. The command's five words go
// out, the device resets, the countdown starts at once from 0 and the boot
// program that took the line over gets the whole file.
TEST_F(CRoadTest, RunningDeviceIsCommandedAndFlashed)
{
    NDownloadHandler::CDownloadHandler::setGiveUpTimeDivisorForTest(1);
    const NFirmware::CHeader oFileHeader = fileHeader(20000);
    const QString oFile = writeFlashFile(oFileHeader, 20000);
    CRunningDevice oLine(flashOptions(oFile));
    m_oDriver.thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(1000, 2000, 500);
    const SFlashOutcome oOutcome = runFlash(oHandler, {oLine.port()}, {oLine.listed()}, oFileHeader, oFile);
    const bool bDone = oLine.boot().waitUntilDone(5000);
    NDownloadHandler::CDownloadHandler::setGiveUpTimeDivisorForTest(GIVE_UP_DIVISOR);

    EXPECT_EQ(oOutcome.iConnect, 0);
    EXPECT_EQ(oOutcome.ui32Magic, NFirmware::MAGIC_QXBL);
    EXPECT_TRUE(oOutcome.bSent);
    EXPECT_TRUE(bDone);
    std::vector<std::uint32_t> oWords = words(oLine.relay().commandBytes());
    // The frame pads the value to its end.
    oWords.resize(5);
    EXPECT_EQ(oWords, (std::vector<std::uint32_t> {0xF0001000u, 1, 1000, 2000, 500}));
    EXPECT_EQ(oLine.boot().flash().m_oMemory, flashOptions(oFile).m_oFlash.m_oFile);
    QStringList oLabels;
    for (const CDialogRecord& roProgress : m_oDriver.progressRecords())
        oLabels << roProgress.m_oText << roProgress.m_oLabels;
    // The first countdown poll shows its label for its 50 ms sleep, which
    // the driver's 10 ms timer sees.
    EXPECT_TRUE(oLabels.contains("Resetting IGX3 in 1 seconds")) << oLabels.join(" | ").toStdString();
    EXPECT_FALSE(oLabels.contains("Disconnecting device"));
    const QStringList oBoxes = texts(m_oDriver.records("QMessageBox"));
    EXPECT_EQ(oBoxes, (QStringList {"IGX3 has been selected.", ""}));
}

// Below Master: the login request, then the login dialog; Cancel there ends
// the step with 3, and the command is never written.
TEST_F(CRoadTest, LoginCancelledSendsNoCommand)
{
    CRunningDevice oLine(SBootOptions {});
    oLine.pins().setCurrentLevel(0);
    m_oDriver.thenClick(QMessageBox::Ok).thenClick(QMessageBox::Cancel);
    CDownloadHandler oHandler(0, 0, 0);
    EXPECT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oLine.port()}, {oLine.listed()}),
              CDownloadHandlerIf::E_RESULT_ERROR_SHOWN);
    oHandler.disconnectBootloader(nullptr);
    EXPECT_FALSE(oLine.relay().commandWritten());
    QList<CDialogRecord> oRecords;
    for (const CDialogRecord& roRecord : m_oDriver.records())
        if (!roRecord.m_bProgress)
            oRecords << roRecord;
    ASSERT_GE(oRecords.size(), 2);
    EXPECT_EQ(oRecords[0].m_oText, "Please login at least with Master level");
    EXPECT_EQ(oRecords[1].m_oClassName, "NAccessCtrl::CAccessCtrlLogin");
}

struct SRefusalCase
{
    const char* pcName;
    CDeviceID oId;
    bool bResets;
    bool bCommandWritten;
    const char* pcText;
};

class CRefusalTest : public CRoadTest, public ::testing::WithParamInterface<SRefusalCase>
{
};

// A device that still answers after the command, and a device of no family
// group: each its box and 3; nothing more is written to the device.
TEST_P(CRefusalTest, EndsInItsBox)
{
    const SRefusalCase& roCase = GetParam();
    CRunningDevice oLine(SBootOptions {});
    oLine.relay().setResets(roCase.bResets);
    m_oDriver.thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    EXPECT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oLine.port()}, {oLine.listed(roCase.oId)}),
              CDownloadHandlerIf::E_RESULT_ERROR_SHOWN);
    EXPECT_EQ(oHandler.getBootloaderMagic(), 0u);
    EXPECT_EQ(oLine.relay().commandWritten(), roCase.bCommandWritten);
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 1);
    EXPECT_EQ(oBoxes[0].m_oTitle, "Error");
    EXPECT_EQ(oBoxes[0].m_iIcon, int(QMessageBox::Critical));
    EXPECT_EQ(oBoxes[0].m_oText.toStdString(), roCase.pcText);
    EXPECT_TRUE(oLine.boot().session().m_oToolHeader.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Devices, CRefusalTest,
    ::testing::Values(SRefusalCase {"WrongState", CDeviceID(1, 7, 1), false, true,
                                    "Probably, device is in wrong state. Put device to manual and try again!"},
                      SRefusalCase {"NoFamilyGroup", CDeviceID(1, 1, 1), true, false,
                                    "No access rules are known for IGX3: it cannot be switched to its bootloader."}),
    [](const ::testing::TestParamInfo<SRefusalCase>& a_roInfo) { return std::string(a_roInfo.param.pcName); });

// The link wait: Cancel before the link came up is the user's choice (2, so
// the window blames no port); a link that never comes up gives 1 after the
// thread's six tries.
TEST_F(CRoadTest, LinkWaitCancelledOrFailed)
{
    CRunningDevice oLine(SBootOptions {});
    oLine.device().setIgnoreConnectionRequests(true);
    m_oDriver.thenCancelProgress(CDialogDriver::labelContains("Connecting to IGX3"));
    {
        CDownloadHandler oHandler(0, 0, 0);
        EXPECT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oLine.port()}, {oLine.listed()}),
                  CDownloadHandlerIf::E_RESULT_CANCELED);
    }
    CDownloadHandler oHandler(0, 0, 0);
    EXPECT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oLine.port()}, {oLine.listed()}),
              CDownloadHandlerIf::E_RESULT_FAILED);
    EXPECT_FALSE(oLine.relay().commandWritten());
    EXPECT_TRUE(m_oDriver.records("QMessageBox").isEmpty());
}

} // namespace NDownloadHandlerTest
