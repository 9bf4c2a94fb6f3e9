// The connection thread's state machine, its signals and the serial port
// link, over real pseudo-terminals with the simulated device and the
// simulated boot program on the other side.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <memory>

#include "bootsim/boot_program.h"
#include "platform/serial_port.h"
#include "serialsim/link_frame.h"
#include "serialsim/sim_data_channel.h"
#include "serialsim/simulated_device.h"
#include "thread_fixture.h"

namespace NDeviceConnectionTest
{
namespace
{

using NSerialSim::CSimDataChannel;
using NSerialSim::CSimulatedDevice;
using NSerialSim::NDataBytes::u32;

constexpr quint32 MAGIC_QXFW = 0x51584657;
const char* const NO_PORT = "/dev/qft-no-such-port";

// The device as the simulated data channel is preloaded, with the values
// the test sets on top.
struct SLiveDevice
{
    CSimulatedDevice m_oDevice;
    CSimDataChannel m_oChannel {m_oDevice};

    QString port() const { return QString::fromStdString(m_oDevice.portPath()); }
};

bool waitForState(CDeviceConnectionThread::EState a_eState, int a_iTimeoutMs = 20000)
{
    QDeadlineTimer oDeadline(a_iTimeoutMs);
    while (!CThreadInspector::restsIn(a_eState))
    {
        if (oDeadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

class ConnectionThread : public CConnectionThreadTest
{
};

TEST_F(ConnectionThread, ProgressStartsAtZeroOfHundredAndAFinishedStateLeavesHundredOfHundred)
{
    ASSERT_EQ(m_poWindow->m_oProgress.first(), (SProgress {0, 100, 0}));
    thread().doPortListUpdate();
    ASSERT_TRUE(m_poWindow->waitFor("portListUpdateReady"));
    ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_IDLE));
    EXPECT_TRUE(m_poWindow->waitForFinishedProgress());
    // The list begins with the auto-detect text; no error list without errors.
    ASSERT_EQ(m_poWindow->m_oPortLists.size(), 1);
    EXPECT_EQ(m_poWindow->m_oPortLists.first().value(0), thread().autoDetectText());
    EXPECT_EQ(thread().autoDetectText(), QStringLiteral("auto detect"));
    EXPECT_EQ(m_poWindow->count("portListUpdate_DevicesWithErrorDetected"), 0);
    EXPECT_EQ(m_poWindow->count("errorInState"), 0);
}

TEST_F(ConnectionThread, SearchOverAnEmptyPortListGivesAnEmptyListAtOnce)
{
    // No port listing yet: "auto detect" stands for no port at all.
    thread().doDeviceListUpdate(TPortList {thread().autoDetectText()});
    ASSERT_TRUE(m_poWindow->waitFor("deviceListUpdateReady", 1, 5000));
    EXPECT_TRUE(m_poWindow->m_oDeviceLists.first().isEmpty());
    EXPECT_EQ(m_poWindow->m_iTimerStarts, 0);
}

TEST_F(ConnectionThread, PortThatIsNoPortIsProbedThreeTimesWithProgressPerProbe)
{
    thread().doDeviceListUpdate(TPortList {NO_PORT, QStringLiteral("DFU_3")});
    ASSERT_TRUE(m_poWindow->waitFor("deviceListUpdateReady", 1, 10000));
    ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_IDLE));
    ASSERT_TRUE(m_poWindow->waitForFinishedProgress());
    EXPECT_TRUE(m_poWindow->m_oDeviceLists.first().isEmpty());
    // Neither name opens: no listening window, no task left behind.
    EXPECT_EQ(m_poWindow->m_iTimerStarts, 0);
    EXPECT_FALSE(CThreadInspector::hasPortTask());
    const QList<SProgress> oExpected {{0, 100, 0}, {0, 6, 0}, {1, 6, 0}, {2, 6, 0}, {3, 6, 0},
                                      {4, 6, 0},   {5, 6, 0}, {100, 100, 0}};
    EXPECT_EQ(m_poWindow->m_oProgress, oExpected);
}

TEST_F(ConnectionThread, LinkToADeadPortIsGivenUpAfterSixAttempts)
{
    thread().doPortLinkConnection(QStringLiteral("DFU_3"));
    ASSERT_TRUE(m_poWindow->waitFor("portLinkDisconnectionReady", 1, 10000));
    ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_IDLE));
    ASSERT_TRUE(m_poWindow->waitForFinishedProgress());
    EXPECT_EQ(m_poWindow->count("portLinkConnectionReady"), 0);
    EXPECT_FALSE(CThreadInspector::hasPortTask());
    EXPECT_FALSE(CThreadInspector::portLinkConnected());
    const QList<SProgress> oExpected {{0, 100, 0}, {0, 6, 0}, {1, 6, 0}, {2, 6, 0},
                                      {3, 6, 0},   {4, 6, 0}, {5, 6, 0}, {100, 100, 0}};
    EXPECT_EQ(m_poWindow->m_oProgress, oExpected);
}

TEST_F(ConnectionThread, LinkToALiveDeviceIsReportedAndItsReleaseSignalledBeforeTheSlotReturns)
{
    SLiveDevice oLive;
    ASSERT_TRUE(oLive.m_oDevice.isValid());
    thread().doPortLinkConnection(oLive.port());
    ASSERT_TRUE(m_poWindow->waitFor("portLinkConnectionReady", 1, 10000));
    EXPECT_EQ(m_poWindow->m_oConnectedPorts.first(), oLive.port());
    ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_PORT_LINK_CONNECTED));
    EXPECT_TRUE(oLive.m_oDevice.isLinkUp());

    // A handler connected directly sees the release inside the slot.
    bool bSeenInside = false;
    bool bInsideSlot = true;
    const QMetaObject::Connection oDirect =
        QObject::connect(&thread(), &CDeviceConnectionThread::portLinkDisconnectionReady, [&] {
            bSeenInside = bInsideSlot;
        });
    thread().doPortLinkDisconnection();
    bInsideSlot = false;
    QObject::disconnect(oDirect);
    EXPECT_TRUE(bSeenInside);
    EXPECT_FALSE(CThreadInspector::portLinkConnected());
    EXPECT_FALSE(CThreadInspector::hasPortTask());
    ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_IDLE));
    EXPECT_TRUE(NSerialSim::waitUntil([&] { return !oLive.m_oDevice.isLinkUp(); }, 3000));

    // Without a link, nothing more is signalled.
    QCoreApplication::processEvents();
    const int iReleases = m_poWindow->count("portLinkDisconnectionReady");
    thread().doPortLinkDisconnection();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_poWindow->count("portLinkDisconnectionReady"), iReleases);
}

TEST_F(ConnectionThread, ListingOrSearchRequestWhileALinkIsOpenClosesTheLinkFirst)
{
    SLiveDevice oLive;
    for (int iRequest = 0; iRequest < 2; ++iRequest)
    {
        const int iConnects = m_poWindow->count("portLinkConnectionReady");
        thread().doPortLinkConnection(oLive.port());
        ASSERT_TRUE(m_poWindow->waitFor("portLinkConnectionReady", iConnects + 1, 10000));
        ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_PORT_LINK_CONNECTED));
        bool bReleased = false;
        const QMetaObject::Connection oDirect = QObject::connect(
            &thread(), &CDeviceConnectionThread::portLinkDisconnectionReady, [&] { bReleased = true; });
        if (iRequest == 0)
            thread().doPortListUpdate();
        else
            thread().doDeviceListUpdate(TPortList {NO_PORT});
        QObject::disconnect(oDirect);
        EXPECT_TRUE(bReleased) << iRequest;
        EXPECT_FALSE(CThreadInspector::portLinkConnected());
        ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_IDLE));
    }
}

// One identification case: the data channel's table and what the entry
// holds (or that none is made).
struct SIdentifyCase
{
    const char* m_pcName;
    std::function<void(CSimDataChannel&, CSimulatedDevice&)> m_oSetUp;
    bool m_bListed;
    std::function<void(const TDeviceInfo&)> m_oCheck;
};

// Drops the link when the program asks for a_ui16Tag.
class CDroppingChannel : public CSimDataChannel
{
public:
    CDroppingChannel(CSimulatedDevice& a_roDevice, std::uint16_t a_ui16Tag)
        : CSimDataChannel(a_roDevice)
        , m_ui16Tag(a_ui16Tag)
    {
        // Installed again now that it is whole: the device thread takes
        // the handler under its lock, after this object was built.
        a_roDevice.setChannelHandler(CHANNEL, this);
    }
    void onPayload(CSimulatedDevice& a_roDevice, const std::vector<std::uint8_t>& a_oData,
                   bool a_bAcknowledged) override
    {
        if (a_oData.size() >= 3 && a_oData[0] == NSerialSim::DATA_READ_REQUEST &&
            ((a_oData[1] << 8) | a_oData[2]) == m_ui16Tag)
        {
            a_roDevice.disconnect();
            return;
        }
        CSimDataChannel::onPayload(a_roDevice, a_oData, a_bAcknowledged);
    }

private:
    std::uint16_t m_ui16Tag;
};

TEST_F(ConnectionThread, IdentificationOverTheDataChannel)
{
    const std::vector<std::uint16_t> oVersionTags {CSimDataChannel::TAG_HARDWARE_VERSION,
                                                   CSimDataChannel::TAG_FIRMWARE_VERSION,
                                                   CSimDataChannel::TAG_BOOTLOADER_VERSION};
    const SIdentifyCase aoCases[] = {
        {"all seven answered",
         [](CSimDataChannel& a_roChannel, CSimulatedDevice&) {
             a_roChannel.setValue(CSimDataChannel::TAG_DEVICE_ID, NSerialSim::NDataBytes::deviceId(1, 0x0203, 4));
             a_roChannel.setValue(CSimDataChannel::TAG_MAGIC_NUMBER, u32(0x51584D46)); // "QXMF"
             a_roChannel.setValue(CSimDataChannel::TAG_HARDWARE_VERSION, NSerialSim::NDataBytes::version(1, 2, 3, 4));
             a_roChannel.setValue(CSimDataChannel::TAG_FIRMWARE_VERSION, NSerialSim::NDataBytes::version(5, 6, 7, 8));
             a_roChannel.setValue(CSimDataChannel::TAG_BOOTLOADER_VERSION,
                                  NSerialSim::NDataBytes::version(9, 10, 11, 12));
             a_roChannel.setValue(CSimDataChannel::TAG_USB_DEVICE_ADDRESS, NSerialSim::NDataBytes::u8(17));
             a_roChannel.setValue(CSimDataChannel::TAG_EXTENDED_DEVICE_ID, u32(0x00C0FFEE));
         },
         true,
         [](const TDeviceInfo& a_roInfo) {
             EXPECT_EQ(a_roInfo.m_oDeviceID, CDeviceID(1, 0x0203, 4));
             EXPECT_EQ(a_roInfo.m_ui32MagicNumber, 0x51584D46u);
             EXPECT_EQ(a_roInfo.m_oHardwareVersion, NFirmware::CVersion(1, 2, 3, 4));
             EXPECT_EQ(a_roInfo.m_oFirmwareVersion, NFirmware::CVersion(5, 6, 7, 8));
             EXPECT_EQ(a_roInfo.m_oBootloaderVersion, NFirmware::CVersion(9, 10, 11, 12));
             EXPECT_EQ(a_roInfo.m_ui8UsbDeviceAddress, 17);
             EXPECT_EQ(a_roInfo.m_ui32ExtendedDeviceID, 0x00C0FFEEu);
             EXPECT_EQ(a_roInfo.m_ui16UsbProductID, 0);
         }},
        {"magic refused: running firmware assumed",
         [](CSimDataChannel& a_roChannel, CSimulatedDevice&) {
             a_roChannel.setRefused(CSimDataChannel::TAG_MAGIC_NUMBER, true);
         },
         true, [](const TDeviceInfo& a_roInfo) { EXPECT_EQ(a_roInfo.m_ui32MagicNumber, MAGIC_QXFW); }},
        {"only identity and magic: zeros elsewhere",
         [oVersionTags](CSimDataChannel& a_roChannel, CSimulatedDevice&) {
             a_roChannel.setValue(CSimDataChannel::TAG_DEVICE_ID, NSerialSim::NDataBytes::deviceId(3, 7, 1));
             for (std::uint16_t ui16Tag : oVersionTags)
                 a_roChannel.setRefused(ui16Tag, true);
             a_roChannel.setRefused(CSimDataChannel::TAG_USB_DEVICE_ADDRESS, true);
             a_roChannel.setRefused(CSimDataChannel::TAG_EXTENDED_DEVICE_ID, true);
         },
         true,
         [](const TDeviceInfo& a_roInfo) {
             EXPECT_EQ(a_roInfo.m_oDeviceID, CDeviceID(3, 7, 1));
             EXPECT_EQ(a_roInfo.m_oHardwareVersion, NFirmware::CVersion());
             EXPECT_EQ(a_roInfo.m_oFirmwareVersion, NFirmware::CVersion());
             EXPECT_EQ(a_roInfo.m_oBootloaderVersion, NFirmware::CVersion());
             EXPECT_EQ(a_roInfo.m_ui8UsbDeviceAddress, 0);
             EXPECT_EQ(a_roInfo.m_ui32ExtendedDeviceID, 0u);
         }},
        {"a later version read that fails does not keep the earlier version",
         [](CSimDataChannel& a_roChannel, CSimulatedDevice&) {
             a_roChannel.setValue(CSimDataChannel::TAG_HARDWARE_VERSION, NSerialSim::NDataBytes::version(1, 2, 3, 4));
             a_roChannel.setRefused(CSimDataChannel::TAG_FIRMWARE_VERSION, true);
         },
         true,
         [](const TDeviceInfo& a_roInfo) {
             EXPECT_EQ(a_roInfo.m_oHardwareVersion, NFirmware::CVersion(1, 2, 3, 4));
             EXPECT_EQ(a_roInfo.m_oFirmwareVersion, NFirmware::CVersion());
         }},
        {"magic 0: not listed",
         [](CSimDataChannel& a_roChannel, CSimulatedDevice&) {
             a_roChannel.setValue(CSimDataChannel::TAG_MAGIC_NUMBER, u32(0));
         },
         false, nullptr},
    };
    for (const SIdentifyCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        SLiveDevice oLive;
        roCase.m_oSetUp(oLive.m_oChannel, oLive.m_oDevice);
        const int iConnects = m_poWindow->count("portLinkConnectionReady");
        const int iReleases = m_poWindow->count("portLinkDisconnectionReady");
        thread().doPortLinkConnection(oLive.port());
        if (roCase.m_bListed)
        {
            ASSERT_TRUE(m_poWindow->waitFor("portLinkConnectionReady", iConnects + 1, 20000));
            ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_PORT_LINK_CONNECTED));
            const TDeviceList oList = CThreadInspector::deviceList();
            ASSERT_EQ(oList.size(), 1);
            EXPECT_EQ(oList.first().m_oPort, oLive.port());
            roCase.m_oCheck(oList.first());
            thread().doPortLinkDisconnection();
        }
        else
        {
            ASSERT_TRUE(m_poWindow->waitFor("portLinkDisconnectionReady", iReleases + 1, 30000));
            ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_IDLE));
            EXPECT_TRUE(CThreadInspector::deviceList().isEmpty());
            EXPECT_EQ(m_poWindow->count("portLinkConnectionReady"), iConnects);
        }
        ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_IDLE));
        EXPECT_FALSE(CThreadInspector::hasPortTask());
    }
}

TEST_F(ConnectionThread, LinkLostDuringIdentificationListsNothing)
{
    CSimulatedDevice oDevice;
    CDroppingChannel oChannel(oDevice, CSimDataChannel::TAG_HARDWARE_VERSION);
    const QString oPort = QString::fromStdString(oDevice.portPath());
    // The identity and the magic were read before the link went.
    thread().doPortLinkConnection(oPort);
    ASSERT_TRUE(m_poWindow->waitFor("portLinkDisconnectionReady", 1, 60000));
    ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_IDLE));
    EXPECT_TRUE(CThreadInspector::deviceList().isEmpty());
    EXPECT_EQ(m_poWindow->count("portLinkConnectionReady"), 0);
    EXPECT_GE(oChannel.countFrames(NSerialSim::DATA_READ_REQUEST), 2u);
    // The device thread calls the channel: it ends before the channel goes.
    oDevice.hangUp();
}

TEST_F(ConnectionThread, LinkThatNeverCameUpGetsNoCloseRequest)
{
    CSimulatedDevice oDevice;
    oDevice.setIgnoreConnectionRequests(true);
    thread().doPortLinkConnection(QString::fromStdString(oDevice.portPath()));
    const auto oIsRequest = [](const NSerialSim::SRecordedFrame& a_roFrame) {
        return a_roFrame.isCommand(NSerialSim::COMMAND_CONN_REQUEST);
    };
    ASSERT_TRUE(oDevice.waitForFrame(oIsRequest, 5000));
    // The attempt in progress ends by the link protocol's time-out; then
    // the worker stops.
    EXPECT_TRUE(quit());
    // The driver has written every frame before it let go of the port, but
    // the device reads the line on a thread of its own: under load it may
    // not have taken the last frame in yet, a few milliseconds after the
    // worker ended. A frame sent down the same line once the tool has let
    // go comes behind all that the tool wrote, so once the device has
    // recorded it the counts are final. (The device only records a
    // heartbeat, and the tool sends none on a link that never came up.)
    const NSerialSim::TFrame oMarker = NSerialSim::makeCommand(NSerialSim::COMMAND_HEARTBEAT, {0x5A});
    NPlatform::CSerialPort oLine;
    ASSERT_TRUE(oLine.open(oDevice.portPath().c_str())) << "the tool still holds the port";
    ASSERT_EQ(oLine.write(oMarker.data(), static_cast<std::uint32_t>(oMarker.size()), 1000), oMarker.size());
    ASSERT_TRUE(oDevice.waitForFrame(
        [&oMarker](const NSerialSim::SRecordedFrame& a_roFrame) { return a_roFrame.m_aui8Bytes == oMarker; }, 5000));
    oLine.close();
    // The link protocol closes a failed attempt itself, once; the
    // disconnection after it adds no close request of its own.
    const std::size_t uRequests = oDevice.countFrames(oIsRequest);
    EXPECT_EQ(oDevice.countFrames([](const NSerialSim::SRecordedFrame& a_roFrame) {
        return a_roFrame.isCommand(NSerialSim::COMMAND_DISCONNECT);
    }), uRequests);
    EXPECT_FALSE(CThreadInspector::hasPortTask());
    EXPECT_EQ(m_poWindow->count("portLinkConnectionReady"), 0);
}

TEST_F(ConnectionThread, CloseWhileTheLinkIsBeingOpenedWaitsForTheOpening)
{
    // The device holds its answers, so that the link is up but doConnect
    // (holding the link lock on the worker) waits in the identification
    // when the release request comes.
    SLiveDevice oLive;
    oLive.m_oChannel.setAnswersHeld(true);
    thread().doPortLinkConnection(oLive.port());
    ASSERT_TRUE(oLive.m_oChannel.waitForFrames(NSerialSim::DATA_READ_REQUEST, 1, 10000));
    // The request waits for the worker with the events running: this runs
    // inside that wait, as soon as it has begun, and lets the opening end.
    bool bOpeningWhileTheRequestWaited = false;
    bool bRequestReturned = false;
    QMetaObject::invokeMethod(
        m_poWindow,
        [&] {
            bOpeningWhileTheRequestWaited =
                !bRequestReturned && CThreadInspector::state() == CDeviceConnectionThread::E_STATE_CONNECT_PORT_LINK &&
                CThreadInspector::subState() != CDeviceConnectionThread::E_SUBSTATE_NONE;
            oLive.m_oChannel.setAnswersHeld(false);
        },
        Qt::QueuedConnection);
    // A change away from the connecting state waits for the worker, then
    // closes the link it opened.
    thread().doPortLinkDisconnection();
    bRequestReturned = true;
    oLive.m_oChannel.setAnswersHeld(false);
    EXPECT_TRUE(bOpeningWhileTheRequestWaited);
    EXPECT_FALSE(CThreadInspector::portLinkConnected());
    EXPECT_FALSE(CThreadInspector::hasPortTask());
    ASSERT_TRUE(waitForState(CDeviceConnectionThread::E_STATE_IDLE));
    EXPECT_TRUE(NSerialSim::waitUntil([&] { return !oLive.m_oDevice.isLinkUp(); }, 3000));
    // The worker's report of the opening is queued to the GUI thread: it
    // may arrive after the request has returned.
    EXPECT_TRUE(m_poWindow->waitFor("portLinkConnectionReady", 1, 5000));
    EXPECT_EQ(m_poWindow->count("portLinkConnectionReady"), 1);
    EXPECT_EQ(m_poWindow->count("portLinkDisconnectionReady"), 1);
}

TEST_F(ConnectionThread, RequestDuringASearchWaitsForItsListAndASecondSearchIsDropped)
{
    SLiveDevice oLive;
    bool bSecondSearchReturned = false;
    bool bSearchOverWhenListingReturned = false;
    bool bAsked = false;
    // Made when the search listens on the live port: the listening window
    // ends only by the tick of the timer just started, which this thread
    // sends, so the search is still running.
    m_poWindow->m_oOnTimerStart = [&] {
        if (bAsked)
            return;
        bAsked = true;
        // The same state again is dropped at once.
        thread().doDeviceListUpdate(TPortList {NO_PORT});
        bSecondSearchReturned = m_poWindow->count("deviceListUpdateReady") == 0;
        thread().doPortListUpdate();
        // The listing was handed over only after the search had ended.
        bSearchOverWhenListingReturned =
            CThreadInspector::state() != CDeviceConnectionThread::E_STATE_UPDATE_DEVICE_LIST;
    };
    thread().doDeviceListUpdate(TPortList {oLive.port(), QString::fromLatin1(NO_PORT)});
    const bool bListed = m_poWindow->waitFor("portListUpdateReady", 1, 30000);
    m_poWindow->m_oOnTimerStart = nullptr;
    ASSERT_TRUE(bListed);
    EXPECT_TRUE(bAsked);
    EXPECT_TRUE(bSecondSearchReturned);
    EXPECT_TRUE(bSearchOverWhenListingReturned);
    ASSERT_EQ(m_poWindow->m_oDeviceLists.size(), 1);
    const TDeviceList& roList = m_poWindow->m_oDeviceLists.first();
    ASSERT_EQ(roList.size(), 1);
    EXPECT_EQ(roList.first().m_oPort, oLive.port());
    EXPECT_EQ(m_poWindow->m_oEvents.indexOf("deviceListUpdateReady") <
                  m_poWindow->m_oEvents.indexOf("portListUpdateReady"),
              true);
    // One listening window on the live port, none on the other.
    EXPECT_EQ(m_poWindow->m_iTimerStarts, 1);
}

TEST_F(ConnectionThread, StopDuringASearchEndsWithoutAList)
{
    NBootSim::CBootProgram oSilent;
    oSilent.addPhase(std::unique_ptr<NBootSim::CBootPhase>(new NBootSim::CSilentPhase));
    oSilent.start();
    thread().doDeviceListUpdate(TPortList {QString::fromStdString(oSilent.portPath())});
    ASSERT_TRUE(m_poWindow->waitFor("startTimeoutTimer", 1, 5000));
    // The listening probe ends with the quit's tick; the worker then leaves.
    EXPECT_TRUE(quit());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_poWindow->count("deviceListUpdateReady"), 0);
    EXPECT_EQ(CThreadInspector::state(), CDeviceConnectionThread::E_STATE_IDLE);
}

TEST_F(ConnectionThread, StopRightAfterTheStartEndsThatStart)
{
    ASSERT_TRUE(quit());
    for (int iRound = 0; iRound < 20; ++iRound)
    {
        thread().start();
        thread().stop();
        ASSERT_TRUE(thread().wait(2000)) << "round " << iRound;
    }
    // A start after the thread ended runs normally.
    thread().start();
    QCoreApplication::processEvents();
    thread().doPortListUpdate();
    EXPECT_TRUE(m_poWindow->waitFor("portListUpdateReady", 1, 10000));
}

// Held by another opener: the listener gives up at once.
TEST_F(ConnectionThread, PortHeldByAnotherHolderIsNotListenedTo)
{
    NBootSim::CBootProgram oBoot;
    NBootSim::SAnnounceOptions oAnnounce;
    oBoot.addStandardPhases(oAnnounce, NBootSim::SHeaderOptions());
    oBoot.start();
    NPlatform::CSerialPort oHolder;
    ASSERT_TRUE(oHolder.open(oBoot.portPath().c_str()));
    thread().doDeviceListUpdate(TPortList {QString::fromStdString(oBoot.portPath())});
    ASSERT_TRUE(m_poWindow->waitFor("deviceListUpdateReady", 1, 10000));
    EXPECT_TRUE(m_poWindow->m_oDeviceLists.first().isEmpty());
    EXPECT_EQ(m_poWindow->m_iTimerStarts, 0);
    EXPECT_FALSE(oBoot.session().m_bAnswered);
}

} // namespace
} // namespace NDeviceConnectionTest
