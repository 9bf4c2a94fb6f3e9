// Road B: a device whose firmware runs, listed on a serial port and on USB
// at once. The real connection thread lists it (stamping its USB address
// into string descriptor 20) and identifies it over the serial link, whose
// tag 0xFFC0 answers that address; the handler checks the access rule
// through the real access handler and rule objects, writes the bootloader
// command over the thread's link, counts the reset delay down, finds the
// device on USB by its bus address, detaches it and finds it again in DFU
// mode by its device-address register.

#include "dfu_job_fixture.h"

#include "bootsim/reset_relay.h"
#include "firmware/magic_numbers.h"
#include "serialsim/sim_data_channel.h"
#include "serialsim/sim_pin_device.h"
#include "serialsim/simulated_device.h"
#include "usbmock/serial_adapter.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <unistd.h>

using namespace NDfuJobTest;
using NTestSupport::CDialogDriver;

namespace
{

constexpr std::uint32_t MASTER = NSerialSim::CSimPinDevice::LEVEL_MASTER;

// The device's serial side: link, data channel with its identity, PIN
// commands, and the relay that records the bootloader command and makes
// the firmware fall silent on it. Members in the order the handlers stack.
struct CSerialSide
{
    // On the tty of a_roAdapter, the FTDI adapter the port listing accepts.
    CSerialSide(const NUsbMock::CSerialAdapter& a_roAdapter, const CDeviceID& a_roId)
        : m_oPortName(QString::fromStdString(a_roAdapter.m_strPortName)), m_oDevice(a_roAdapter.m_iMaster)
    {
        using namespace NSerialSim::NDataBytes;
        m_oData.setValue(NSerialSim::CSimDataChannel::TAG_DEVICE_ID,
                         deviceId(a_roId.getFamily(), a_roId.getNumber(), a_roId.getManufacturer()));
        m_oData.setValue(NSerialSim::CSimDataChannel::TAG_MAGIC_NUMBER, u32(NFirmware::MAGIC_QXFW));
        m_oData.setValue(NSerialSim::CSimDataChannel::TAG_HARDWARE_VERSION, version(2, 0, 0, 0));
        m_oData.setValue(NSerialSim::CSimDataChannel::TAG_FIRMWARE_VERSION, version(1, 0, 0, 1));
        m_oData.setValue(NSerialSim::CSimDataChannel::TAG_BOOTLOADER_VERSION, version(0, 30, 0, 0));
        m_oData.setValue(NSerialSim::CSimDataChannel::TAG_EXTENDED_DEVICE_ID, u32(0));
        m_oPins.setPin(MASTER, 6, 20817);
    }
    QString port() const { return m_oPortName; }
    // The command's five words; the frame pads the value with zeros to
    // its end.
    std::vector<std::uint32_t> commandWords() const
    {
        const std::vector<std::uint8_t> oBytes = m_oRelay.commandBytes();
        std::vector<std::uint32_t> oWords;
        for (std::size_t uOffset = 0; uOffset + 4 <= oBytes.size(); uOffset += 4)
        {
            oWords.push_back(NSerialSim::NDataBytes::toU32(oBytes, uOffset));
        }
        if (oWords.size() > 5 &&
            std::all_of(oWords.begin() + 5, oWords.end(), [](std::uint32_t a_ui32Word) { return a_ui32Word == 0; }))
        {
            oWords.resize(5);
        }
        return oWords;
    }

    QString m_oPortName;
    NSerialSim::CSimulatedDevice m_oDevice;
    NSerialSim::CSimDataChannel m_oData{m_oDevice};
    NSerialSim::CSimPinDevice m_oPins{m_oDevice, m_oData};
    NBootSim::CResetRelay m_oRelay{m_oDevice, m_oPins};
};

class RoadB : public CDfuJobTest
{
protected:
    NUsbMock::CSerialAdapter adapter()
    {
        NUsbMock::CSerialPortSettings oPort;
        // The lock file of a port name is machine-wide: a name of this
        // process's own, so that runs side by side do not meet.
        oPort.m_strName = "ttyUSB" + std::to_string(1000 + ::getpid() % 8000);
        const NUsbMock::CSerialAdapter oAdapter = NUsbMock::addSerialAdapter(bed(), 1, 20, oPort);
        EXPECT_GE(oAdapter.m_iMaster, 0);
        return oAdapter;
    }

    // The listing and the search over the serial side's port; its 0xFFC0
    // answers the stamp the listing wrote into the USB side.
    TDeviceList list(CSerialSide& a_roSerial, NDfuSim::CDfuSimDevice& a_roSim)
    {
        return listDevices(TPortList(),
                           [&]()
                           {
                               const std::vector<std::uint16_t> oStamp = a_roSim.stamp();
                               EXPECT_EQ(oStamp.size(), 1u);
                               a_roSerial.m_oData.setValue(
                                   NSerialSim::CSimDataChannel::TAG_USB_DEVICE_ADDRESS,
                                   NSerialSim::NDataBytes::u8(oStamp.empty() ? 0 : oStamp.front() & 0xFF));
                           });
    }
};

TEST_F(RoadB, RunningDeviceAtMasterIsCommandedDetachedAndFlashed)
{
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_FIRMWARE, 5);
    CSerialSide oSerial(adapter(), DEVICE_ID);
    ASSERT_TRUE(oSerial.m_oDevice.isValid());
    oSerial.m_oPins.setCurrentLevel(MASTER);
    const TDeviceList oDevices = list(oSerial, roSim);
    ASSERT_EQ(oDevices.size(), 1);
    EXPECT_EQ(oDevices.front().m_oPort, oSerial.port());
    EXPECT_EQ(oDevices.front().m_ui8UsbDeviceAddress, 5);
    EXPECT_EQ(roSim.stamp(), std::vector<std::uint16_t>{5});
    roSim.clearRequests();

    const CFlashFile oFile = makeFlashFile(6000, 21);
    driver().thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    newHandler(1000, 10000, 3000);
    const CJobResult oResult = runJob(oDevices, oFile);

    EXPECT_EQ(oResult.m_iConnect, 0);
    EXPECT_EQ(oResult.m_ui32Magic, NFirmware::MAGIC_QXBL);
    EXPECT_EQ(oResult.m_iSent, 1);
    EXPECT_EQ(oSerial.commandWords(), (std::vector<std::uint32_t>{0xF0001000u, 1, 1000, 10000, 3000}));
    // No login at Master: the question and the success box only.
    EXPECT_EQ(driver().records(QStringLiteral("QMessageBox")).size(), 2);
    EXPECT_TRUE(driver().records(QStringLiteral("NAccessCtrl::CAccessCtrlLogin")).isEmpty());

    // The first second's label goes by before the dialog is first shown.
    EXPECT_TRUE(progressLabels().contains(QStringLiteral("Resetting %1 in 0 seconds").arg(DEVICE_NAME)));

    // Found running at 5, detached, back in its boot program at 6 and
    // recognised there by the address register.
    const std::vector<std::string> oEvents = roSim.events();
    ASSERT_GE(oEvents.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(oEvents.begin(), oEvents.begin() + 3),
              (std::vector<std::string>{"connect firmware 5", "disconnect 5", "connect boot 6"}));
    const std::vector<std::string> oLog = operationLog(roSim);
    ASSERT_GE(oLog.size(), 2u);
    EXPECT_EQ(oLog[0], "detach");
    EXPECT_EQ(oLog[1], "read 8");
    EXPECT_EQ(roSim.flash(FLASH_START, static_cast<std::uint32_t>(oFile.m_oBytes.size())), oFile.m_oBytes);
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_FIRMWARE);
}

TEST_F(RoadB, LoginCanceledBelowMasterGivesThreeAndWritesNoCommand)
{
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_FIRMWARE, 5);
    CSerialSide oSerial(adapter(), DEVICE_ID);
    ASSERT_TRUE(oSerial.m_oDevice.isValid());
    const TDeviceList oDevices = list(oSerial, roSim);
    ASSERT_EQ(oDevices.size(), 1);
    roSim.clearRequests();

    driver().thenClick(QMessageBox::Ok).thenClick(QMessageBox::Cancel);
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler(1000, 10000, 3000);
    EXPECT_EQ(roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), oDevices), 3);

    const QList<NTestSupport::CDialogRecord> oRecords = driver().records();
    ASSERT_GE(oRecords.size(), 2);
    QStringList oClasses;
    for (const NTestSupport::CDialogRecord& roRecord : oRecords)
    {
        if (!roRecord.m_bProgress)
        {
            oClasses << roRecord.m_oClassName;
        }
    }
    EXPECT_EQ(oClasses, (QStringList{QStringLiteral("QMessageBox"), QStringLiteral("NAccessCtrl::CAccessCtrlLogin")}));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Please login at least with Master level")});
    EXPECT_FALSE(oSerial.m_oRelay.commandWritten());
    EXPECT_TRUE(operationLog(roSim).empty());
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_FIRMWARE);
}

// Also the countdown of a reset delay of 2500 ms: 2, 1, then 0 seconds.
TEST_F(RoadB, RunningDeviceOfNoFamilyGroupGetsTheCommandWithoutLogin)
{
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_FIRMWARE, 5);
    // An IGX1: no access rules of its own.
    CSerialSide oSerial(adapter(), CDeviceID(1, 13, 1));
    ASSERT_TRUE(oSerial.m_oDevice.isValid());
    const TDeviceList oDevices = list(oSerial, roSim);
    ASSERT_EQ(oDevices.size(), 1);

    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler(2500, 1000, 0);
    EXPECT_EQ(roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), oDevices), 0);
    EXPECT_EQ(oSerial.commandWords(), (std::vector<std::uint32_t>{0xF0001000u, 1, 2500, 1000, 0}));
    QStringList oCountdown;
    for (const QString& roLabel : progressLabels())
    {
        if (roLabel.startsWith(QStringLiteral("Resetting ")))
        {
            oCountdown << roLabel;
        }
    }
    EXPECT_EQ(oCountdown, (QStringList{QStringLiteral("Resetting %1 in 2 seconds").arg(DEVICE_NAME),
                                       QStringLiteral("Resetting %1 in 1 seconds").arg(DEVICE_NAME),
                                       QStringLiteral("Resetting %1 in 0 seconds").arg(DEVICE_NAME)}));
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_BOOT);
    EXPECT_TRUE(roSim.sessionOpen());
}

// A firmware that does not detach on its own (it waits for a USB reset that
// never comes): the device does not appear in DFU mode while the handler
// waits for it. The user who gives the wait up has canceled; one who waits
// it out is told that no device came.
struct CNoDfuModeCase
{
    const char* m_pcName;
    bool m_bCancel;
    int m_iTimeToWaitForPexo;
    int m_iResult;
    QStringList m_oBoxes;
};

class RoadBNoDfuMode : public RoadB, public ::testing::WithParamInterface<CNoDfuModeCase>
{
};

TEST_P(RoadBNoDfuMode, WaitForTheBootProgram)
{
    const CNoDfuModeCase& roCase = GetParam();
    NDfuSim::CDfuSimDevice& roSim =
        addDevice(NDfuSim::E_MODE_FIRMWARE, 5, [](NDfuSim::CDfuSimConfig& a_roConfig)
                  { a_roConfig.m_ui8Attributes &= static_cast<std::uint8_t>(~NDfuSim::DFU_ATTR_WILL_DETACH); });
    CSerialSide oSerial(adapter(), DEVICE_ID);
    ASSERT_TRUE(oSerial.m_oDevice.isValid());
    oSerial.m_oPins.setCurrentLevel(MASTER);
    const TDeviceList oDevices = list(oSerial, roSim);
    ASSERT_EQ(oDevices.size(), 1);
    roSim.clearRequests();

    // Counted by the driver's condition while the handler runs: it lives as
    // long as the call below.
    int iPolls = 0;
    if (roCase.m_bCancel)
    {
        // The search after the detach, a few passes in.
        driver().thenCancelProgress(
            [&](QWidget* a_poWidget)
            {
                const std::vector<std::string> oLog = operationLog(roSim);
                return CDialogDriver::labelContains(QStringLiteral("Connecting to"))(a_poWidget) &&
                       std::find(oLog.begin(), oLog.end(), "detach") != oLog.end() && ++iPolls > 2;
            });
    }
    else
    {
        driver().thenClick(QMessageBox::Ok);
    }
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler(0, roCase.m_iTimeToWaitForPexo, 0);
    EXPECT_EQ(roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), oDevices), roCase.m_iResult);
    EXPECT_EQ(roHandler.dfuDeviceForTest(), nullptr);
    EXPECT_EQ(boxTexts(), roCase.m_oBoxes) << boxTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(oSerial.commandWords(),
              (std::vector<std::uint32_t>{0xF0001000u, 1, 0, static_cast<std::uint32_t>(roCase.m_iTimeToWaitForPexo), 0}));
    EXPECT_EQ(operationLog(roSim), std::vector<std::string>{"detach"});
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_FIRMWARE);
    EXPECT_EQ(window()->cursor().shape(), Qt::ArrowCursor);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, RoadBNoDfuMode,
    ::testing::Values(
        // 65 passes 200 ms apart: given up long before their end.
        CNoDfuModeCase{"Canceled", true, 13000, 2, QStringList()},
        // 5 passes.
        CNoDfuModeCase{"WaitedOut", false, 1000, 1,
                       QStringList{QStringLiteral("No DFU device in DFU mode found! Probably, device is in wrong state.")}}),
    [](const ::testing::TestParamInfo<CNoDfuModeCase>& a_roInfo) { return std::string(a_roInfo.param.m_pcName); });

} // namespace
