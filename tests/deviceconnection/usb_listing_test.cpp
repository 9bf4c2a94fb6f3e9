// Port listing, DFU identification and a whole search against umockdev:
// USB serial adapters whose ttys are ptys, and simulated DFU devices, all
// read through the real QSerialPortInfo and the real libusb.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSerialPortInfo>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <unistd.h>
#include <vector>

#include "bootsim/boot_program.h"
#include "dfusim/sim_device.h"
#include "dfusim/usbmock_adapter/sim_mock_handler.h"
#include "firmware/header.h"
#include "serialsim/sim_data_channel.h"
#include "serialsim/simulated_device.h"
#include "thread_fixture.h"
#include "usb/dfu_cic/vendor_id.h"
#include "usb/libusb/libusb_context_ref.h"
#include "usbmock/serial_adapter.h"
#include "usbmock/test_bed.h"

namespace NDeviceConnectionTest
{
namespace
{

// Standard USB request number. The tests count it together with request type 0x00 (host to device,
// standard, device), because a request number alone does not say which type of request was sent.
constexpr std::uint8_t REQUEST_SET_DESCRIPTOR = 7;

// The ttys exist only in this process, but their lock files are the
// machine's: names of this process's own keep parallel test runs apart.
std::string tty(int a_iNumber)
{
    // The process id times 100 leaves two digits for the adapter, so a_iNumber has to stay below
    // 100: process 1234 with number 3 gives ttyUSB123403.
    return "ttyUSB" + std::to_string(::getpid() * 100 + a_iNumber);
}

QString ttyName(int a_iNumber)
{
    return QString::fromStdString(tty(a_iNumber));
}
// Put into every header that dfuHeader builds and expected back in the search results.
constexpr quint32 MAGIC_QXBL = 0x5158424C;

// The settings live in a directory of the test's own, with the vendor id
// of the simulators.
class CSettingsDirectory
{
public:
    CSettingsDirectory()
    {
        // Has to come before any QSettings is built: Qt takes the user's configuration directory
        // from this variable on Unix, and a write made earlier would land in the real settings.
        qputenv("XDG_CONFIG_HOME", m_oDirectory.path().toLocal8Bit());
        setVendorId(QString::number(NDfuSim::SIM_VENDOR_ID));
    }
    // An invalid QVariant removes the key, which is how a test reaches the built-in default. Being
    // static it relies on a living CSettingsDirectory; without one it would change the user's own
    // settings.
    static void setVendorId(const QVariant& a_roValue)
    {
        // A local object on purpose: its destructor writes pending changes out, so the value is
        // stored by the time this returns.
        QSettings oSettings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
        if (a_roValue.isValid())
            oSettings.setValue(QLatin1String(qx_usb::dfu_cic::vendorIdSettingName()), a_roValue);
        else
            oSettings.remove(QLatin1String(qx_usb::dfu_cic::vendorIdSettingName()));
    }

private:
    QTemporaryDir m_oDirectory;
};

// Created at the first call and shared by all tests in the process, since Qt allows only one
// application object. It is never deleted, so it outlives each fixture.
QCoreApplication& application()
{
    // QCoreApplication keeps a reference to the count and uses the argument array for as long as
    // it lives, so none of these may be an ordinary local.
    static int s_iArgc = 1;
    static char s_acName[] = "test_deviceconnection_usb";
    static char* s_apcArgv[] = {s_acName, nullptr};
    static QCoreApplication* s_poApp = new QCoreApplication(s_iArgc, s_apcArgv);
    return *s_poApp;
}

// A header as a boot program in DFU mode reports it.
std::vector<std::uint8_t> dfuHeader(std::uint8_t a_ui8Family)
{
    // Only the family differs between devices. addDfu passes the bus address for it, so the device
    // id in a search result tells which simulator answered.
    NFirmware::CHeader oHeader;
    oHeader.setMagicNumber(MAGIC_QXBL);
    oHeader.getDeviceID() = CDeviceID(a_ui8Family, 0x0102, 1);
    oHeader.getHardwareVersionNumber() = NFirmware::CVersion(2, 0, 0, 0);
    oHeader.getSoftwareVersionNumber() = NFirmware::CVersion(0, 20, 1, 11055);
    // The buffer size and the length given to serialize belong together; change both or neither.
    std::vector<std::uint8_t> oBytes(48, 0);
    oHeader.serialize(oBytes.data(), 48);
    return oBytes;
}

// One simulated DFU device plugged into the bed.
struct SDfuDevice
{
    // The handler is built on this simulator. Members are destroyed in reverse order, so the
    // handler reference here is dropped before the simulator goes.
    std::unique_ptr<NDfuSim::CDfuSimDevice> m_poSim;
    std::shared_ptr<NDfuSim::CDfuSimMockHandler> m_poHandler;
    // Number the bed gave the device, needed to replug it; -1 until addDfu has plugged it in.
    int m_iDevice = -1;

    // A negative a_iRequestType matches any type. Give the type where standard and class requests
    // could share a number, as with REQUEST_SET_DESCRIPTOR and 0x00.
    std::size_t countRequests(std::uint8_t a_ui8Request, int a_iRequestType = -1) const
    {
        std::size_t uCount = 0;
        for (const NDfuSim::CRequestRecord& roRecord : m_poSim->requests())
        {
            if (roRecord.m_ui8Request == a_ui8Request &&
                (a_iRequestType < 0 || roRecord.m_ui8RequestType == a_iRequestType))
                ++uCount;
        }
        return uCount;
    }
    // Class requests (DFU and the boot program's registers).
    std::size_t countClassRequests() const
    {
        std::size_t uCount = 0;
        for (const NDfuSim::CRequestRecord& roRecord : m_poSim->requests())
        {
            // Bits 5 and 6 of the request type hold its kind, and 0x20 means class. 0x21 and 0xA1
            // both give 0x20 and count; the standard types 0x00 and 0x80 give 0 and do not.
            if ((roRecord.m_ui8RequestType & 0x60) == 0x20)
                ++uCount;
        }
        return uCount;
    }
};

// Puts the connection thread in front of a mocked USB bus. Tests plug devices in with addAdapter
// and addDfu, then call listPorts or search, which turn the thread's asynchronous signals into
// plain return values.
class UsbListing : public CConnectionThreadTest
{
protected:
    void SetUp() override
    {
        application();
        // Checked before the base class is set up: a failed ASSERT leaves SetUp at once, and the
        // test body is then not run against the machine's real bus.
        ASSERT_TRUE(m_oBed.isMocked());
        CConnectionThreadTest::SetUp();
    }

    void TearDown() override
    {
        CConnectionThreadTest::TearDown();
        // Has meaning only after the base class has torn down: a context still present now means
        // that somebody kept a reference to it.
        EXPECT_EQ(qx_usb::libusb::LibUsbContextRef::processContext(), nullptr);
        // Scheduled work of the bed has to end before the members it may use are destroyed.
        EXPECT_TRUE(m_oBed.waitForScheduled(3000));
    }

    // Adapters all go on bus 1, so their addresses must differ from each other and from DFU
    // devices on that bus.
    NUsbMock::CSerialAdapter addAdapter(std::uint8_t a_ui8Address, const std::string& a_roName,
                                        const std::string& a_roManufacturer, std::uint16_t a_ui16VendorId)
    {
        NUsbMock::CSerialPortSettings oPort;
        oPort.m_strName = a_roName;
        oPort.m_strManufacturer = a_roManufacturer;
        oPort.m_ui16VendorId = a_ui16VendorId;
        NUsbMock::CSerialAdapter oAdapter = NUsbMock::addSerialAdapter(m_oBed, 1, a_ui8Address, oPort);
        // ASSERT macros cannot be used in a function that returns a value, so a failure here does
        // not stop the test. A test that uses the descriptor has to check it again, as
        // ListingAndSearchEndToEnd does.
        EXPECT_GE(oAdapter.m_iMaster, 0) << a_roName;
        return oAdapter;
    }

    SDfuDevice& addDfu(NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address, std::uint8_t a_ui8Bus = 1,
                       std::uint16_t a_ui16ProductId = NDfuSim::SIM_PRODUCT_ID_1,
                       std::uint16_t a_ui16VendorId = NDfuSim::SIM_VENDOR_ID)
    {
        NDfuSim::CDfuSimConfig oConfig;
        oConfig.m_ui16VendorId = a_ui16VendorId;
        // Both modes get the same product id, so changing the mode does not change how the device
        // is identified by it.
        oConfig.m_ui16ProductIdBoot = a_ui16ProductId;
        oConfig.m_ui16ProductIdFirmware = a_ui16ProductId;
        // A std::list never moves its elements, so references returned for earlier devices stay
        // valid when more are added. A vector would break tests that hold two of them.
        m_oDfu.emplace_back();
        SDfuDevice& roDevice = m_oDfu.back();
        roDevice.m_poSim.reset(new NDfuSim::CDfuSimDevice(oConfig, a_eMode, a_ui8Address));
        // The address doubles as the family: the device at address 7 reports CDeviceID(7, 0x0102,
        // 1).
        EXPECT_TRUE(roDevice.m_poSim->installFlash(oConfig.m_ui32FirmwareHeaderAddress, dfuHeader(a_ui8Address)));
        roDevice.m_poHandler = std::make_shared<NDfuSim::CDfuSimMockHandler>(*roDevice.m_poSim);
        roDevice.m_iDevice = m_oBed.addDevice(roDevice.m_poHandler->settings(a_ui8Bus), roDevice.m_poHandler);
        EXPECT_GE(roDevice.m_iDevice, 0);
        return roDevice;
    }

    TPortList listPorts()
    {
        // Counted before the request, so that the wait is for the answer to this request and not
        // for an older signal. With two lists received so far it waits for the third and returns
        // index 2.
        const int iLists = m_poWindow->count("portListUpdateReady");
        thread().doPortListUpdate();
        EXPECT_TRUE(m_poWindow->waitFor("portListUpdateReady", iLists + 1, 20000));
        // The error list, when there is one, is sent in the same cycle.
        EXPECT_TRUE(m_poWindow->waitForNextProgressReport());
        waitForIdle();
        // QList::value gives an empty list if the signal never came, where at() would assert; the
        // EXPECT above has already recorded the failure.
        return m_poWindow->m_oPortLists.value(iLists);
    }

    TDeviceList search(const TPortList& a_roPorts, int a_iTimeoutMs = 60000)
    {
        // Same scheme as in listPorts. A test may well expect an empty result: a search that timed
        // out is still told apart from it, because the wait itself fails.
        const int iLists = m_poWindow->count("deviceListUpdateReady");
        thread().doDeviceListUpdate(a_roPorts);
        EXPECT_TRUE(m_poWindow->waitFor("deviceListUpdateReady", iLists + 1, a_iTimeoutMs));
        waitForIdle();
        return m_poWindow->m_oDeviceLists.value(iLists);
    }

    void waitForIdle()
    {
        QDeadlineTimer oDeadline(20000);
        // The state is polled, and events are processed meanwhile so that signals queued from the
        // thread still reach the window. Returning earlier could let the next request meet a
        // thread that is still busy. The wait ends after 20 s at the latest.
        while (!CThreadInspector::restsIn(CDeviceConnectionThread::E_STATE_IDLE) && !oDeadline.hasExpired())
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }

    // Declared first, so the directory and vendor id are in place before the bed is built and
    // remain until the bed and simulators are gone.
    CSettingsDirectory m_oSettings;
    // The simulators outlive the bed's handlers, the bed outlives libusb.
    std::list<SDfuDevice> m_oDfu;
    NUsbMock::CUsbTestBed m_oBed;
};

TEST_F(UsbListing, NothingAttachedListsOnlyAutoDetect)
{
    EXPECT_EQ(listPorts(), TPortList {thread().autoDetectText()});
    // A count of zero proves something only because listPorts waits out the cycle in which the
    // error signal would be sent.
    EXPECT_EQ(m_poWindow->count("portListUpdate_DevicesWithErrorDetected"), 0);
}

TEST_F(UsbListing, AdaptersAreListedByMakerOrVendorIdInEnumerationOrder)
{
    // Maker text and vendor id are varied independently to separate the two ways in: the exact
    // text "FTDI", or the configured vendor id. Numbers 0, 2, 4 and 6 pass.
    const std::uint16_t ui16Own = NDfuSim::SIM_VENDOR_ID;
    addAdapter(10, tty(0), "FTDI", 0x0403);      // listed: FTDI, any id
    addAdapter(11, tty(1), "ftdi", 0x0403);      // other letters, other id: out
    addAdapter(12, tty(2), "ftdi", ui16Own);     // other letters, own id: listed
    addAdapter(13, tty(3), "FTDI Ltd", 0x0403);  // more text, other id: out
    addAdapter(14, tty(4), "FTDI Ltd", ui16Own); // more text, own id: listed
    addAdapter(15, tty(5), "Prolific", 0x067B);  // another maker: out
    addAdapter(16, tty(6), "FTDI", 0x1234);      // FTDI with another id: listed

    // The expected order is taken from QSerialPortInfo itself, so the test does not depend on the
    // order in which the adapters were plugged in.
    TPortList oExpected {thread().autoDetectText()};
    for (const QSerialPortInfo& roInfo : QSerialPortInfo::availablePorts())
    {
        if (QStringList {ttyName(0), ttyName(2), ttyName(4), ttyName(6)}.contains(roInfo.portName()))
            oExpected.append(roInfo.portName());
    }
    // Auto-detect plus four adapters. Without this check, adapters missing from the enumeration
    // would shrink the expectation along with the result.
    ASSERT_EQ(oExpected.size(), 5) << "the adapters did not all show";
    EXPECT_EQ(listPorts(), oExpected);
}

TEST_F(UsbListing, DfuModeDeviceGetsAPseudoPortAndItsAddressStored)
{
    addAdapter(10, tty(0), "FTDI", 0x0403);
    addAdapter(11, tty(1), "FTDI", 0x0403);
    SDfuDevice& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12);
    const TPortList oPorts = listPorts();
    // Auto-detect, two adapters and one DFU device; the at() calls below need all four.
    ASSERT_EQ(oPorts.size(), 4) << QStringList(oPorts).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(oPorts.at(0), thread().autoDetectText());
    // Compared as sets, since the order of the serial ports is the previous test's subject; here
    // it only matters that they stand before the pseudo port.
    EXPECT_EQ(QSet<QString>({oPorts.at(1), oPorts.at(2)}), QSet<QString>({ttyName(0), ttyName(1)}));
    EXPECT_EQ(oPorts.at(3), QStringLiteral("DFU_12"));
    // Register 8 holds the bus address now.
    EXPECT_EQ(roDfu.m_poSim->stamp(), std::vector<std::uint16_t>({12}));
    EXPECT_EQ(m_poWindow->count("portListUpdate_DevicesWithErrorDetected"), 0);
}

TEST_F(UsbListing, RunTimeDeviceHasItsAddressDescriptorRewrittenAtEveryListing)
{
    SDfuDevice& roDfu = addDfu(NDfuSim::E_MODE_FIRMWARE, 9);
    // A device running its firmware gets no pseudo port, yet the listing still writes its address
    // to it.
    EXPECT_EQ(listPorts(), TPortList {thread().autoDetectText()});
    EXPECT_EQ(roDfu.countRequests(REQUEST_SET_DESCRIPTOR, 0x00), 1u);
    EXPECT_EQ(roDfu.m_poSim->stamp(), std::vector<std::uint16_t>({9}));
    // Plugged in again elsewhere: the next listing stamps the new address.
    ASSERT_TRUE(m_oBed.replugDevice(roDfu.m_iDevice, 21));
    // The bed and the simulator keep the address separately: replugDevice moves the device on the
    // bus, plugIn tells the simulator. Both must be given the same number.
    roDfu.m_poSim->plugIn(NDfuSim::E_MODE_FIRMWARE, 21);
    EXPECT_EQ(listPorts(), TPortList {thread().autoDetectText()});
    // The request record runs on across the replug, so 2 means exactly one more rewrite.
    EXPECT_EQ(roDfu.countRequests(REQUEST_SET_DESCRIPTOR, 0x00), 2u);
    EXPECT_EQ(roDfu.m_poSim->stamp(), std::vector<std::uint16_t>({21}));
}

TEST_F(UsbListing, FailingDfuDevicesAreReportedBehindTheCallersEntries)
{
    // Three devices, two of them failing in different ways; the healthy one at address 7 shows
    // that a failure does not end the listing for the others.
    SDfuDevice& roStuck = addDfu(NDfuSim::E_MODE_BOOT, 5);
    NDfuSim::CFault oError = NDfuSim::CFault::on(NDfuSim::E_DFU_GETSTATUS, NDfuSim::E_FAULT_DFU_ERROR);
    roStuck.m_poSim->addFault(oError);
    NDfuSim::CFault oNoClear = NDfuSim::CFault::on(NDfuSim::E_DFU_CLRSTATUS, NDfuSim::E_FAULT_STALL);
    // With a count of 0 the fault does not wear off, so the error reported by GETSTATUS can never
    // be cleared.
    oNoClear.m_ui32Count = 0;
    roStuck.m_poSim->addFault(oNoClear);
    SDfuDevice& roNoAddress = addDfu(NDfuSim::E_MODE_BOOT, 6);
    NDfuSim::CFault oNoStore = NDfuSim::CFault::onRegister(NDfuSim::E_CIC_DEVICE_ADDRESS, NDfuSim::E_FAULT_STALL);
    oNoStore.m_ui32Count = 0;
    roNoAddress.m_poSim->addFault(oNoStore);
    addDfu(NDfuSim::E_MODE_BOOT, 7);

    EXPECT_EQ(listPorts(), (TPortList {thread().autoDetectText(), "DFU_7"}));
    ASSERT_EQ(m_poWindow->m_oErrorLists.size(), 1);
    // Compared as sets because the order of the failing devices is not the point; each entry is
    // the pseudo port's name followed by the reason.
    EXPECT_EQ(QSet<QString>(m_poWindow->m_oErrorLists.first().begin(), m_poWindow->m_oErrorLists.first().end()),
              QSet<QString>({"DFU_5: -1", "DFU_6: no device info"}));
    // The signals come in that order.
    EXPECT_EQ(m_poWindow->m_oEvents.indexOf("portListUpdateReady") + 1,
              m_poWindow->m_oEvents.indexOf("portListUpdate_DevicesWithErrorDetected"));
}

TEST_F(UsbListing, SameAddressOnTwoBusesGivesTheSameNameOnceEach)
{
    // The name is made from the address alone. Both devices become DFU_12 and neither is dropped,
    // so a name does not always stand for one device.
    addDfu(NDfuSim::E_MODE_BOOT, 12, 1);
    addDfu(NDfuSim::E_MODE_BOOT, 12, 2);
    EXPECT_EQ(listPorts(), (TPortList {thread().autoDetectText(), "DFU_12", "DFU_12"}));
}

TEST_F(UsbListing, PseudoPortIsIdentifiedOverUsb)
{
    SDfuDevice& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 7, 1, NDfuSim::SIM_PRODUCT_ID_3);
    const TPortList oListedBefore = CThreadInspector::portListAvailable();
    // The number behind the prefix is read as a value: DFU_007 finds address 7, and the result
    // carries the normal spelling DFU_7.
    for (const QString& roName : {QStringLiteral("DFU_7"), QStringLiteral("DFU_007")})
    {
        SCOPED_TRACE(roName.toStdString());
        const TDeviceList oList = search(TPortList {roName});
        ASSERT_EQ(oList.size(), 1);
        const TDeviceInfo& roInfo = oList.first();
        EXPECT_EQ(roInfo.m_oPort, QStringLiteral("DFU_7"));
        EXPECT_EQ(roInfo.m_ui8UsbDeviceAddress, 7);
        EXPECT_EQ(roInfo.m_ui16UsbProductID, 3);
        EXPECT_EQ(roInfo.m_ui32MagicNumber, MAGIC_QXBL);
        EXPECT_EQ(roInfo.m_oDeviceID, CDeviceID(7, 0x0102, 1));
        EXPECT_EQ(roInfo.m_oHardwareVersion, NFirmware::CVersion(2, 0, 0, 0));
        // In boot mode the software version in the device's header is reported as the boot
        // loader's, and the firmware version stays at its default.
        EXPECT_EQ(roInfo.m_oBootloaderVersion, NFirmware::CVersion(0, 20, 1, 11055));
        EXPECT_EQ(roInfo.m_oFirmwareVersion, NFirmware::CVersion());
        EXPECT_EQ(roDfu.m_poSim->stamp(), std::vector<std::uint16_t>({7}));
    }
    // The identification lists no port.
    EXPECT_EQ(CThreadInspector::portListAvailable(), oListedBefore);
}

TEST_F(UsbListing, DevicesThatDoNotMatchThePseudoPortAreNotAsked)
{
    // Each of the three devices has address 7, which is possible only on separate buses. Each
    // differs from a real match in one respect: vendor id, product id or the missing DFU
    // interface.
    SDfuDevice& roOtherVendor = addDfu(NDfuSim::E_MODE_BOOT, 7, 1, NDfuSim::SIM_PRODUCT_ID_1, 0x1234);
    SDfuDevice& roProductTwo = addDfu(NDfuSim::E_MODE_BOOT, 7, 2, NDfuSim::SIM_PRODUCT_ID_2);
    // The vendor's id and product 1, but no DFU interface.
    NUsbMock::CSerialPortSettings oPort;
    auto poPlain = std::make_shared<NUsbMock::CSerialAdapterHandler>(u"Plain", NDfuSim::SIM_VENDOR_ID, 1);
    ASSERT_GE(m_oBed.addDevice(3, 7, poPlain->descriptors(), NUsbMock::E_SPEED_FULL, poPlain), 0);
    // Drops what was recorded before the search, so the counts below cover the search alone.
    roOtherVendor.m_poSim->clearRequests();
    roProductTwo.m_poSim->clearRequests();
    EXPECT_TRUE(search(TPortList {"DFU_7"}).isEmpty());
    // Only class requests are forbidden; reading standard descriptors is how a device is
    // recognised in the first place.
    EXPECT_EQ(roOtherVendor.countClassRequests(), 0u);
    EXPECT_EQ(roProductTwo.countClassRequests(), 0u);
}

TEST_F(UsbListing, DfuErrorThatClearsIsIdentifiedAndOneThatStaysIsNot)
{
    SDfuDevice& roClears = addDfu(NDfuSim::E_MODE_BOOT, 7);
    // The fault keeps its default count here and goes away after CLRSTATUS; the second device sets
    // the count to 0 so that the error stays.
    roClears.m_poSim->addFault(NDfuSim::CFault::on(NDfuSim::E_DFU_GETSTATUS, NDfuSim::E_FAULT_DFU_ERROR));
    EXPECT_EQ(search(TPortList {"DFU_7"}).size(), 1);
    EXPECT_GE(roClears.countRequests(NDfuSim::E_DFU_CLRSTATUS), 1u);

    SDfuDevice& roStays = addDfu(NDfuSim::E_MODE_BOOT, 8);
    NDfuSim::CFault oError = NDfuSim::CFault::on(NDfuSim::E_DFU_GETSTATUS, NDfuSim::E_FAULT_DFU_ERROR);
    oError.m_ui32Count = 0;
    roStays.m_poSim->addFault(oError);
    // The first device is still plugged in, but the name selects address 8 only, so it cannot fill
    // the result.
    EXPECT_TRUE(search(TPortList {"DFU_8"}).isEmpty());
}

TEST_F(UsbListing, TwoSearchesOverAutoDetectListEachPseudoPortOnce)
{
    addDfu(NDfuSim::E_MODE_BOOT, 12);
    ASSERT_EQ(listPorts(), (TPortList {thread().autoDetectText(), "DFU_12"}));
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        // An empty port list searches everything that can be found, just as the auto-detect entry
        // does.
        const TDeviceList oList = search(TPortList());
        ASSERT_EQ(oList.size(), 1) << iRound;
        EXPECT_EQ(oList.first().m_oPort, QStringLiteral("DFU_12"));
        // The list must be replaced by each search; if it were appended to, DFU_12 would show up
        // twice by the second round.
        EXPECT_EQ(CThreadInspector::portListAvailable(), (TPortList {thread().autoDetectText(), "DFU_12"}));
    }
}

TEST_F(UsbListing, ListingAndSearchEndToEnd)
{
    NUsbMock::CSerialAdapter oLinkAdapter = addAdapter(10, tty(0), "FTDI", 0x0403);
    // Matches by maker and by vendor id at once and must still be listed only once, which the size
    // of 4 below confirms.
    NUsbMock::CSerialAdapter oBootAdapter = addAdapter(11, tty(1), "FTDI", NDfuSim::SIM_VENDOR_ID);
    addAdapter(13, tty(2), "Prolific", 0x067B);
    addDfu(NDfuSim::E_MODE_BOOT, 12);
    // The simulators work on these descriptors, so the test has to stop here if one is missing.
    ASSERT_GE(oLinkAdapter.m_iMaster, 0);
    ASSERT_GE(oBootAdapter.m_iMaster, 0);

    // The simulator sits on the master end of the pty while the tool opens the tty by name.
    NSerialSim::CSimulatedDevice oDevice(oLinkAdapter.m_iMaster);
    NSerialSim::CSimDataChannel oChannel(oDevice);
    NBootSim::CBootProgram oBoot(oBootAdapter.m_iMaster);
    NBootSim::SHeaderOptions oHeader;
    oHeader.m_oHeader = dfuHeader(3);
    // Replaces the first four header bytes, without the string's closing zero. The result is still
    // expected to carry MAGIC_QXBL.
    std::copy_n("QXFW", 4, oHeader.m_oHeader.begin());
    // The search reaches this port after the two before it, and a loaded
    // sanitizer build can take longer than the boot program's usual patience;
    // what is checked here is the answer, not how fast it comes.
    oHeader.m_ui32AnswerTimeoutMs = 60000;
    oBoot.addStandardPhases(NBootSim::SAnnounceOptions(), oHeader);
    // Started only when its phases are complete, and before the search that has to find it on the
    // port.
    oBoot.start();

    const TPortList oPorts = listPorts();
    ASSERT_EQ(oPorts.size(), 4) << QStringList(oPorts).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(oPorts.last(), QStringLiteral("DFU_12"));
    // Longer than the default wait, because the boot program alone may take up to its 60000 ms
    // answer time-out.
    const TDeviceList oList = search(TPortList {thread().autoDetectText()}, 120000);
    ASSERT_EQ(oList.size(), 3);
    // In the order of the scan list.
    QStringList oFound;
    for (const TDeviceInfo& roInfo : oList)
        oFound.append(roInfo.m_oPort);
    // mid(1) leaves out the auto-detect entry, which is no port and gives no result.
    EXPECT_EQ(oFound, QStringList(oPorts.mid(1)));
    for (const TDeviceInfo& roInfo : oList)
    {
        if (roInfo.m_oPort == ttyName(1))
        {
            EXPECT_EQ(roInfo.m_ui32MagicNumber, MAGIC_QXBL);
            EXPECT_EQ(roInfo.m_oDeviceID, CDeviceID(3, 0x0102, 1));
        }
        else if (roInfo.m_oPort == ttyName(0))
        {
            EXPECT_NE(roInfo.m_ui32MagicNumber, 0u);
        }
        else
        {
            EXPECT_EQ(roInfo.m_oPort, QStringLiteral("DFU_12"));
            EXPECT_EQ(roInfo.m_ui8UsbDeviceAddress, 12);
        }
    }
    // The session is read only after the boot program has finished, so that it no longer changes.
    ASSERT_TRUE(oBoot.waitUntilDone(5000));
    EXPECT_TRUE(oBoot.session().m_bKilled);
}

TEST(VendorId, SettingOrTheBuiltInDefault)
{
    application();
    CSettingsDirectory oSettings;
    struct SCase
    {
        // An invalid QVariant stands for a setting that does not exist.
        QVariant m_oStored;
        std::uint16_t m_ui16Expected;
    };
    // Asked for rather than written down, so the cases stay right if the default changes.
    const std::uint16_t ui16Default = qx_usb::dfu_cic::defaultVendorId();
    // Decimal, or hexadecimal behind "0x"; a leading zero is no octal.
    const SCase aoCases[] = {
        {QVariant(), ui16Default},
        {QStringLiteral("0x1234"), 0x1234},
        {QStringLiteral("4660"), 0x1234},
        {QStringLiteral("04660"), 0x1234},
        {QStringLiteral(" 4660 "), 0x1234},
        {QStringLiteral(""), ui16Default},
        {QStringLiteral("junk"), ui16Default},
        {QStringLiteral("0x"), ui16Default},
        {QStringLiteral("0x0x12"), ui16Default},
        {QStringLiteral("+4660"), ui16Default},
        {QStringLiteral("0"), ui16Default},
        {QStringLiteral("65536"), ui16Default},
        {QStringLiteral("0x10000"), ui16Default},
        {QStringLiteral("vendor"), ui16Default},
        {65535, 0xFFFF},
    };
    // Usable values run from 1 to 65535: 0, 65536 and 0x10000 fall back to the default. Read as
    // octal, 04660 would be 2480 instead of 4660 (0x1234). The last case stores a number, not
    // text.
    for (const SCase& roCase : aoCases)
    {
        CSettingsDirectory::setVendorId(roCase.m_oStored);
        EXPECT_EQ(qx_usb::dfu_cic::vendorId(), roCase.m_ui16Expected) << roCase.m_oStored.toString().toStdString();
    }
    // The fixture relies on this: if both ids were equal, its tests would pass even with the
    // setting ignored.
    EXPECT_NE(ui16Default, NDfuSim::SIM_VENDOR_ID);
}

} // namespace
} // namespace NDeviceConnectionTest
