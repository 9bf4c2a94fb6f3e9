// The access handler over a real pseudo-terminal: device changes, the
// announced PIN levels, and the re-reads after the level-changing commands.
#include "accesshandler/access_handler.h"
#include "pin_device_link.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using NAccessHandler::CAccessHandler;
using NAccessHandler::EPinLevel;
using NIgxt::CDeviceID;
using NSerialSim::CSimPinDevice;
using NSerialTest::CPinDeviceLink;
namespace NB = NSerialSim::NDataBytes;

namespace
{

std::vector<quint32> levels(const QSignalSpy& a_roSpy)
{
    std::vector<quint32> oLevels;
    for (const QList<QVariant>& roArguments : a_roSpy)
        oLevels.push_back(static_cast<quint32>(roArguments.at(0).value<EPinLevel>()));
    return oLevels;
}

class AccessHandler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oLink.open());
        // Every test starts from the identity of no device.
        (void)m_poHandler->setDeviceId(CDeviceID::DEVICE_UNKNOWN);
        m_oLink.data().clearFrames();
    }

    void TearDown() override { (void)m_poHandler->setDeviceId(CDeviceID::DEVICE_UNKNOWN); }

    CPinDeviceLink m_oLink;
    CAccessHandler* m_poHandler = CAccessHandler::instance();
};

} // namespace

TEST_F(AccessHandler, ADeviceChangeAnnouncesZeroThenTheDevicesLevel)
{
    m_oLink.pins().setCurrentLevel(13);
    // Connected by the string signature, as the dialogs and menus do.
    QSignalSpy oSpy(m_poHandler, SIGNAL(pinLevelChanged(NAccessHandler::EPinLevel)));
    ASSERT_TRUE(oSpy.isValid());

    EXPECT_FALSE(m_poHandler->setDeviceId(CDeviceID::DEVICE_IGX4_4X2_16));
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {0, 13}));
    EXPECT_EQ(m_oLink.pins().reads(CSimPinDevice::TAG_GET_PIN_LEVEL), 1u);

    // The same identity again: nothing at all.
    oSpy.clear();
    m_oLink.data().clearFrames();
    EXPECT_FALSE(m_poHandler->setDeviceId(CDeviceID(1, 5, 1, 0xC801, false)));
    EXPECT_TRUE(oSpy.isEmpty());
    EXPECT_TRUE(m_oLink.data().frames().empty());

    // Another variant of the same family: a new bridge, announced again.
    m_oLink.pins().setCurrentLevel(6);
    EXPECT_FALSE(m_poHandler->setDeviceId(CDeviceID::DEVICE_IGX4_4X2_12));
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {0, 6}));

    // Released, the bridge is gone without a word; ensured, it is back.
    oSpy.clear();
    m_oLink.data().clearFrames();
    m_poHandler->releaseBridge();
    quint32 ui32Level = 0x77;
    EXPECT_FALSE(m_poHandler->getPinLevel(1, &ui32Level));
    EXPECT_EQ(ui32Level, 0x77u);
    EXPECT_TRUE(m_oLink.data().frames().empty());
    EXPECT_TRUE(m_poHandler->ensureBridge());
    EXPECT_TRUE(m_poHandler->getPinLevel(1, &ui32Level));
    EXPECT_EQ(ui32Level, 6u);
    EXPECT_TRUE(oSpy.isEmpty());

    // Whatever word the device reports passes through.
    oSpy.clear();
    m_oLink.pins().setCurrentLevel(0xA5A5A5A5u);
    m_poHandler->refreshPinLevel(1);
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {0xA5A5A5A5u}));
}

TEST_F(AccessHandler, AnUnansweredLevelReadAnnouncesOnlyZero)
{
    m_oLink.pins().setFault(CSimPinDevice::TAG_GET_PIN_LEVEL, CSimPinDevice::FAULT_REFUSED_WRITE);
    QSignalSpy oSpy(m_poHandler, SIGNAL(pinLevelChanged(NAccessHandler::EPinLevel)));
    EXPECT_FALSE(m_poHandler->setDeviceId(CDeviceID::DEVICE_IGX3_UNDETERMINED));
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {0}));
}

TEST_F(AccessHandler, ADeviceWithoutAccessControlGetsNoBridgeAndNoTraffic)
{
    QSignalSpy oSpy(m_poHandler, SIGNAL(pinLevelChanged(NAccessHandler::EPinLevel)));
    EXPECT_FALSE(m_poHandler->setDeviceId(CDeviceID::DEVICE_IGX8_UNDETERMINED));
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {0}));
    EXPECT_FALSE(m_poHandler->ensureBridge());

    quint32 ui32Out = 0x77;
    bool bFlag = false;
    EXPECT_FALSE(m_poHandler->getPinLevel(1, &ui32Out));
    EXPECT_FALSE(m_poHandler->checkPinLevel(1, 13, &ui32Out));
    EXPECT_FALSE(m_poHandler->login(1, m_oLink.pins().pinWord(13), &ui32Out));
    EXPECT_FALSE(m_poHandler->logout(1, 2, &ui32Out));
    EXPECT_FALSE(m_poHandler->enableAccessControl(1, 0, &ui32Out));
    EXPECT_FALSE(m_poHandler->executeCommand1809(1, 0, &bFlag));
    EXPECT_EQ(ui32Out, 0x77u);
    EXPECT_FALSE(bFlag);
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {0}));
    EXPECT_TRUE(m_oLink.data().frames().empty());
}

TEST_F(AccessHandler, OnlyTheSkarnDcCopRunsTheAttachStep)
{
    m_oLink.data().setValue(0x4020, NB::u32(0));
    const auto attachReads = [this] {
        std::size_t uCount = 0;
        for (const NSerialSim::SDataFrame& roFrame : m_oLink.commandFrames())
            uCount += roFrame.tag() == 0x4020 ? 1 : 0;
        return uCount;
    };
    // The undetermined entry gets the same bridge, but no attach step.
    EXPECT_FALSE(m_poHandler->setDeviceId(CDeviceID::DEVICE_SKARN_DC_COP_UNDETERMINED));
    EXPECT_EQ(attachReads(), 0u);
    // The attach step's result: true for a device that answers 0.
    EXPECT_TRUE(m_poHandler->setDeviceId(CDeviceID::DEVICE_SKARN_DC_COP));
    EXPECT_EQ(attachReads(), 1u);
}

TEST_F(AccessHandler, LevelChangingCommandsReadTheLevelBackWhateverTheirResult)
{
    CSimPinDevice& roPins = m_oLink.pins();
    roPins.setCurrentLevel(6);
    ASSERT_FALSE(m_poHandler->setDeviceId(CDeviceID::DEVICE_IGX5_5X2_24));
    QSignalSpy oSpy(m_poHandler, SIGNAL(pinLevelChanged(NAccessHandler::EPinLevel)));
    quint32 ui32Result = 0xEE;

    // A wrong PIN: the device refuses, and the level is read back all the
    // same.
    EXPECT_TRUE(m_poHandler->login(1, roPins.pinWord(13) ^ 1, &ui32Result));
    EXPECT_EQ(ui32Result, 1u);
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {6}));

    // A login that could not even be written: false, its failure value, and
    // still a re-read.
    roPins.setFault(CSimPinDevice::TAG_LOGIN, CSimPinDevice::FAULT_REFUSED_WRITE);
    EXPECT_FALSE(m_poHandler->login(1, roPins.pinWord(13), &ui32Result));
    EXPECT_EQ(ui32Result, 3u);
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {6, 6}));
    roPins.clearFaults();

    // The right PIN.
    oSpy.clear();
    EXPECT_TRUE(m_poHandler->login(1, roPins.pinWord(13), &ui32Result));
    EXPECT_EQ(ui32Result, 0u);
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {13}));

    // Logout, enable and disable read back too; a PIN change does not.
    oSpy.clear();
    EXPECT_TRUE(m_poHandler->disableAccessControl(1, roPins.pinWord(13), &ui32Result));
    EXPECT_EQ(ui32Result, 0u);
    EXPECT_TRUE(m_poHandler->enableAccessControl(1, roPins.pinWord(13), &ui32Result));
    EXPECT_EQ(ui32Result, 0u);
    EXPECT_TRUE(m_poHandler->logout(1, 2, &ui32Result));
    EXPECT_EQ(ui32Result, 2u);
    EXPECT_EQ(levels(oSpy), (std::vector<quint32> {15, 13, 2}));
    oSpy.clear();
    EXPECT_TRUE(m_poHandler->changePin(1, roPins.pinWord(6), roPins.pinWord(6) + 1, &ui32Result));
    EXPECT_EQ(ui32Result, 0u);
    EXPECT_TRUE(oSpy.isEmpty());

    // The reset and the 1809 command, forwarded.
    bool bFlag = false;
    roPins.setCommand1809Result(1);
    EXPECT_TRUE(m_poHandler->executeCommand1809(1, 3, &bFlag));
    EXPECT_TRUE(bFlag);
    EXPECT_TRUE(m_poHandler->resetAllPins(1, roPins.pinWord(13), &ui32Result));
    EXPECT_EQ(ui32Result, 0u);
    quint64 ui64Value = 0;
    roPins.setValue180A(42);
    EXPECT_TRUE(m_poHandler->readValue180A(&ui64Value));
    EXPECT_EQ(ui64Value, 42u);
    EXPECT_TRUE(oSpy.isEmpty());
}
