// The libusb back end through the real libusb, against devices that exist
// only in the umockdev test bed.

#include "libusb_mock_device.h"

#include "common/libusb_fab_set.h"

#include "usb/dfu/usb_interface_dfu_if.h"
#include "usb/interfaces/current_interface.h"
#include "usb/libusb/libusb_bus_reset.h"
#include "usb/libusb/libusb_context_ref.h"
#include "usb/libusb/libusb_device.h"
#include "usb/libusb/libusb_device_handle.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/libusb_host_controller.h"
#include "usb/libusb/libusb_interface.h"
#include "usb/libusb/libusb_interface_dfu.h"
#include "usb/request_budget.h"
#include "usb/requests/device_request.h"
#include "usb/usb_error.h"
#include "usb/usb_filter.h"
#include "usbmock/test_bed.h"

#include <gtest/gtest.h>

#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using libusbmock::RecordingDevice;
using qx_usb::UsbFilter;
using qx_usb::descriptors::UsbFilterElementDeviceDescrT;
using qx_usb::descriptors::UsbFilterElementInterfaceDescrT;
using qx_usb::descriptors::UsbFilterElementList;
using qx_usb::interfaces::UsbDeviceIf;
using qx_usb::interfaces::UsbInterfaceFabSet;
using qx_usb::interfaces::UsbInterfaceUnitIf;
using qx_usb::libusb::LibUsbContextRef;
using qx_usb::libusb::LibUsbHost;

namespace
{

// String indexes 1 to 3 are manufacturer, product and serial number, 4 and 5 the texts of the two
// DFU alternate settings, and 6 the configuration. The tests compare against these texts, so a
// change here has to be carried over to them.
std::shared_ptr<RecordingDevice> makeDevice(uint16_t a_productId = 1)
{
    NUsbMock::CDeviceDescription description = libusbmock::dfuDeviceDescription(a_productId);
    // A DFU-class interface without a functional descriptor: never part of
    // the tree.
    NUsbMock::CInterfaceDescription bare;
    // Numbers 0 and 1 are taken by the communication and the DFU interface. With this one the
    // configuration descriptor counts three interfaces while the scanned tree holds two.
    bare.m_ui8Number = 2;
    bare.m_ui8Class = 0xFE;
    bare.m_ui8SubClass = 0x01;
    description.m_oConfigurations[0].m_oInterfaces.push_back(bare);
    auto device = std::make_shared<RecordingDevice>(description);
    device->setLanguageIds({0x0409, 0x0407});
    device->setString(1, u"Hersteller", 0x0407);
    device->setString(2, u"Steuergerät", 0x0407);
    device->setString(3, u"SN-0042", 0x0407);
    device->setString(4, u"@ZOV_FIRMWARE /0x08000000/480*001Kg", 0x0407);
    device->setString(5, u"@ZOV_CIC /0x00000000/16*001Ke", 0x0407);
    device->setString(6, u"Konfiguration", 0x0407);
    // The manufacturer has a different text in the second language, so reading "Hersteller" proves
    // that the string was requested with 0x0407.
    device->setString(1, u"Maker", 0x0409);
    return device;
}

struct DeviceDescr
{
    // GETTER selects the descriptor field and, through ValueType, the type of a_value. The result
    // is a pointer to the common base, so elements for different fields fit into one
    // UsbFilterElementList.
    template <auto GETTER>
    static QSharedPointer<qx_usb::descriptors::UsbFilterElement> element(
        typename qx_usb::descriptors::detail::FilterElementBaseT<GETTER>::ValueType a_value)
    {
        return QSharedPointer<qx_usb::descriptors::UsbFilterElement>(new UsbFilterElementDeviceDescrT<GETTER>(a_value));
    }
};

// Joins a mocked USB bus with the real back end: plug() puts a simulated device on the bus, scan()
// reads it into the filter, and the unit helpers pick out parts of the tree. Several tests count
// contexts, claims or transfers, so each test has to start without a context and end without one.
class LibUsbBackend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body. A context left over from before would
        // distort the reference counts that the tests compare.
        ASSERT_TRUE(bed.isMocked());
        ASSERT_EQ(LibUsbContextRef::useCount(), 0);
    }

    void TearDown() override
    {
        // The filter owns the host and the devices found, so it has to go before the counts are
        // read. Locals of the test body are already destroyed here; a reference that still counts
        // was kept by something else.
        filter.reset();
        // Nothing of a scan outlives it: the context is gone with the last
        // reference, before the test bed.
        EXPECT_EQ(LibUsbContextRef::useCount(), 0);
        EXPECT_EQ(LibUsbContextRef::processContext(), nullptr);
    }

    // Returns the test bed's id of the device, which kernelDriver() and replugDevice() need later;
    // a negative value means failure. a_kernelDrivers maps an interface number to the name of the
    // driver bound to it.
    int plug(const std::shared_ptr<RecordingDevice>& a_device, uint8_t a_address = 5,
             std::map<uint8_t, std::string> a_kernelDrivers = {})
    {
        NUsbMock::CMockDeviceSettings settings;
        settings.m_ui8Bus = 1;
        settings.m_ui8Address = a_address;
        // Descriptors and transfer handling come from the same object, so what the bus lists and
        // what the device answers agree.
        settings.m_oDescriptors = a_device->descriptors();
        settings.m_oKernelDrivers = std::move(a_kernelDrivers);
        return bed.addDevice(settings, a_device);
    }

    int scan(UsbFilter& a_filter)
    {
        // The filter takes over the host and deletes it when a later scan brings a new one or when
        // the filter itself goes. The result is 0 on success, whether or not a device was found.
        return a_filter.scan(new LibUsbHost(fabSet.get()), 0x0407);
    }
    int scan()
    {
        return scan(*filter);
    }

    QSharedPointer<UsbDeviceIf> onlyDevice()
    {
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void. Callers get a null pointer after a failure and have to check it before use.
        EXPECT_EQ(filter->devicesFound.size(), 1u);
        return filter->devicesFound.empty() ? QSharedPointer<UsbDeviceIf>() : filter->devicesFound.front();
    }

    // Unit a_alternate of the DFU interface (interface 1) of the only device.
    QSharedPointer<UsbInterfaceUnitIf> dfuUnit(uint8_t a_alternate)
    {
        const QSharedPointer<UsbDeviceIf> device = onlyDevice();
        // Evaluated from left to right, so no list is indexed before its size is known. With two
        // alternate settings, a_alternate 0 and 1 pass and 2 ends in the failure branch.
        if (device.isNull() || device->configurations.empty() || device->configurations[0]->interfaces.size() < 2 ||
            device->configurations[0]->interfaces[1]->units.size() <= a_alternate)
        {
            ADD_FAILURE() << "no DFU unit " << int(a_alternate);
            return {};
        }
        return device->configurations[0]->interfaces[1]->units[a_alternate];
    }

    // The alternate setting 1 of a_device's DFU interface, plugged in and
    // scanned, with nothing recorded yet; none after a failure.
    QSharedPointer<UsbInterfaceUnitIf> plugDfuUnit(const std::shared_ptr<RecordingDevice>& a_device)
    {
        if (plug(a_device) < 0 || scan() != 0)
        {
            ADD_FAILURE() << "device not plugged in and scanned";
            return {};
        }
        const QSharedPointer<UsbInterfaceUnitIf> unit = dfuUnit(1);
        // Scanning has already sent string requests. Dropping them makes transfers()[0] the first
        // request that the test itself sends.
        a_device->clearTransfers();
        return unit;
    }

    QSharedPointer<UsbInterfaceUnitIf> communicationUnit()
    {
        const QSharedPointer<UsbDeviceIf> device = onlyDevice();
        if (device.isNull() || device->configurations.empty() || device->configurations[0]->interfaces.empty())
        {
            ADD_FAILURE() << "no communication unit";
            return {};
        }
        return device->configurations[0]->interfaces[0]->units[0];
    }

    // First of all: the test bed must exist before libusb is first used,
    // and everything of libusb must be gone before it.
    NUsbMock::CUsbTestBed bed;
    // Declared between the bed and the filter: it is destroyed after the filter, whose host was
    // given a plain pointer to it.
    std::unique_ptr<UsbInterfaceFabSet> fabSet = NTestSupport::makeLibUsbFabSet();
    // Held by pointer so that a test can destroy or replace the filter midway and watch what
    // becomes of claims, drivers and the context.
    std::unique_ptr<UsbFilter> filter{new UsbFilter()};
};

TEST_F(LibUsbBackend, ScanWithoutDevicesFindsNothing)
{
    EXPECT_EQ(scan(), 0);
    EXPECT_TRUE(filter->devicesFound.empty());
    EXPECT_EQ(scan(), 0);
    EXPECT_TRUE(filter->devicesFound.empty());
    // The host holds the context until it goes.
    EXPECT_NE(LibUsbContextRef::processContext(), nullptr);
}

// Compares the tree from the device descriptor down to the endpoint with what was simulated. The
// ASSERTs on sizes stand before the indexing that relies on them.
TEST_F(LibUsbBackend, ReadsTheWholeTreeOfADevice)
{
    const auto simulated = makeDevice();
    ASSERT_GE(plug(simulated, 7), 0);
    ASSERT_EQ(scan(), 0);
    const QSharedPointer<UsbDeviceIf> device = onlyDevice();
    ASSERT_FALSE(device.isNull());

    EXPECT_EQ(device->getBusAddress(), 7);
    const qx_usb::descriptors::DeviceDescriptor& descriptor = device->deviceDescriptor;
    // Length 18 and type 1 are fixed by the USB standard for a device descriptor; the other values
    // come from the description.
    EXPECT_EQ(descriptor.bLength, 18);
    EXPECT_EQ(descriptor.bDescriptorType, 1);
    EXPECT_EQ(descriptor.bcdUSB, 0x0200);
    EXPECT_EQ(descriptor.bMaxPacketSize0, 64);
    EXPECT_EQ(descriptor.idVendor, libusbmock::VendorId);
    EXPECT_EQ(descriptor.idProduct, 1);
    EXPECT_EQ(descriptor.bcdDevice, 0x0100);
    EXPECT_EQ(descriptor.bNumConfigurations, 1);
    EXPECT_EQ(descriptor.manufacturerText, "Hersteller");
    // The low byte of each character.
    EXPECT_EQ(descriptor.productText, "Steuerger\xE4t");
    EXPECT_EQ(descriptor.serialNumberText, "SN-0042");
    // The device lists 0x0409 first, but the ids are kept as a set, so the order is lost.
    // languageId is the one the scan asked for.
    EXPECT_EQ(device->languageIds.values, (std::set<uint16_t>{0x0407, 0x0409}));
    EXPECT_EQ(device->languageId, 0x0407);

    ASSERT_EQ(device->configurations.size(), 1u);
    const auto& configuration = device->configurations[0];
    EXPECT_EQ(configuration->descriptor.bConfigurationValue, 1);
    EXPECT_EQ(configuration->descriptor.bNumInterfaces, 3);
    EXPECT_EQ(configuration->descriptor.iConfiguration, 6);
    EXPECT_EQ(configuration->descriptor.configurationText, "Konfiguration");
    EXPECT_EQ(configuration->descriptor.bmAttributes, 0x80);
    // In units of 2 mA for a USB 2.0 device, so 50 stands for 100 mA.
    EXPECT_EQ(configuration->descriptor.bMaxPower, 50);
    // The configuration descriptor alone takes 9 bytes; a larger total shows that the interfaces
    // and endpoints behind it are counted.
    EXPECT_GT(configuration->descriptor.wTotalLength, 9);

    // The DFU-class interface without functional descriptor is left out.
    ASSERT_EQ(configuration->interfaces.size(), 2u);
    const auto& communication = configuration->interfaces[0];
    // The first cast must fail and the second succeed: an interface of another class gets the
    // standard type, without a DFU face.
    EXPECT_EQ(dynamic_cast<qx_usb::libusb::LibUsbInterfaceDfu*>(communication.data()), nullptr);
    EXPECT_NE(dynamic_cast<qx_usb::libusb::LibUsbInterface*>(communication.data()), nullptr);
    ASSERT_EQ(communication->unitCount(), 1);
    const auto& communicationUnit = communication->units[0];
    EXPECT_EQ(communicationUnit->descriptor.bInterfaceClass, 0x02);
    ASSERT_EQ(communicationUnit->endpoints.size(), 1u);
    // Bit 7 of the address marks an IN endpoint, so 0x83 is endpoint 3 towards the host.
    // Attributes 0x03 mean an interrupt endpoint, polled at the bInterval checked below.
    EXPECT_EQ(communicationUnit->endpoints[0]->descriptor.bEndpointAddress, 0x83);
    EXPECT_EQ(communicationUnit->endpoints[0]->descriptor.bmAttributes, 0x03);
    EXPECT_EQ(communicationUnit->endpoints[0]->descriptor.wMaxPacketSize, 16);
    EXPECT_EQ(communicationUnit->endpoints[0]->descriptor.bInterval, 10);

    const auto& dfu = configuration->interfaces[1];
    ASSERT_EQ(dfu->unitCount(), 2);
    EXPECT_EQ(dfu->units[0]->descriptor.bInterfaceNumber, 1);
    EXPECT_EQ(dfu->units[1]->descriptor.bAlternateSetting, 1);
    EXPECT_EQ(dfu->units[0]->descriptor.interfaceText, "@ZOV_FIRMWARE /0x08000000/480*001Kg");
    EXPECT_EQ(dfu->units[1]->descriptor.interfaceText, "@ZOV_CIC /0x00000000/16*001Ke");
    qx_usb::dfu::interfaces::UsbInterfaceDfuIf* face = qx_usb::interfaces::getDfuInterface(*dfu);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->functionalDescriptor.bmAttributes, 0x0B);
    EXPECT_EQ(face->functionalDescriptor.wDetachTimeOut, 255);
    EXPECT_EQ(face->functionalDescriptor.wTransferSize, 2048);
    EXPECT_EQ(face->functionalDescriptor.bcdDFUVersion, 0x011A);
    // Asked after the DFU interface on purpose: the face registered for that one must not come
    // back for the communication interface.
    EXPECT_EQ(qx_usb::interfaces::getDfuInterface(*communication), nullptr);
}

TEST_F(LibUsbBackend, DeviceTextsOnlyInALanguageTheDeviceOffers)
{
    const auto simulated = makeDevice();
    // Replaces the list from makeDevice(). The scan still asks for 0x0407, which the device no
    // longer offers, so languageId stays 0 and the manufacturer text empty.
    simulated->setLanguageIds({0x0409});
    ASSERT_GE(plug(simulated), 0);
    ASSERT_EQ(scan(), 0);
    const QSharedPointer<UsbDeviceIf> device = onlyDevice();
    ASSERT_FALSE(device.isNull());
    EXPECT_EQ(device->languageId, 0);
    EXPECT_EQ(device->deviceDescriptor.manufacturerText, "");

    // Pairs of string index and language. The set folds repeated requests together, so the check
    // covers what was asked for and not how often. {0, 0} is the request for the language list.
    std::set<std::pair<uint8_t, uint16_t>> requested;
    for (const auto& request : simulated->stringRequests())
    {
        requested.insert(request);
    }
    // Configuration and interface texts with the language asked for, the
    // device's own texts not at all.
    EXPECT_EQ(requested, (std::set<std::pair<uint8_t, uint16_t>>{{0, 0}, {4, 0x0407}, {5, 0x0407}, {6, 0x0407}}));
}

TEST_F(LibUsbBackend, StringDescriptorBytesBecomeTexts)
{
    const auto simulated = makeDevice();
    // bLength 0x0A is 10 bytes: 2 of header and 4 characters of 2 bytes each, low byte first,
    // which gives "ABCD".
    simulated->setRawString(8, {0x0A, 0x03, 0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x44, 0x00});
    // An odd length: 3 bytes follow the header, so the second character has its low byte only. It
    // still counts, and the text is "AB".
    simulated->setRawString(9, {0x05, 0x03, 0x41, 0x00, 0x42});
    simulated->setRawString(10, {0x02, 0x03});
    // bLength promises more than arrives.
    simulated->setRawString(11, {0x20, 0x03, 0x58, 0x00, 0x59});
    // The longest string descriptor with whole characters: 2 + 126 * 2 = 254 = 0xFE. The high byte
    // 0x01 of each character must not show up in the text.
    std::vector<uint8_t> longest{0xFE, 0x03};
    for (int i = 0; i < 126; ++i)
    {
        longest.push_back(static_cast<uint8_t>('a' + i % 26));
        longest.push_back(0x01);
    }
    simulated->setRawString(12, longest);
    ASSERT_GE(plug(simulated), 0);
    ASSERT_EQ(scan(), 0);
    const QSharedPointer<UsbDeviceIf> device = onlyDevice();
    ASSERT_FALSE(device.isNull());

    EXPECT_EQ(device->getStringDescriptor(0x0409, 8), "ABCD");
    EXPECT_EQ(device->getStringDescriptor(0x0409, 9), "AB");
    EXPECT_EQ(device->getStringDescriptor(0x0409, 10), "");
    EXPECT_EQ(device->getStringDescriptor(0x0409, 11), "XY");
    const std::string text = device->getStringDescriptor(0x0409, 12);
    // Of the 126 characters the first 49 are returned; the rest is cut off without an error.
    EXPECT_EQ(text.size(), 49u);
    EXPECT_EQ(text.substr(0, 3), "abc");
    // A stalled descriptor: empty.
    EXPECT_EQ(device->getStringDescriptor(0x0409, 13), "");

    // Starts the record afresh, so that an empty list at the end proves that neither of the two
    // calls sent a request.
    simulated->clearTransfers();
    // Index 0 is the language-id list, not a text; language 0 asks nothing.
    EXPECT_EQ(device->getStringDescriptor(0x0409, 0), "");
    EXPECT_EQ(device->getStringDescriptor(0, 8), "");
    EXPECT_TRUE(simulated->transfers().empty());
}

TEST_F(LibUsbBackend, LanguageIdListBytesBecomeTheSet)
{
    struct Case
    {
        uint8_t address;
        std::vector<uint8_t> bytes;
        std::set<uint16_t> languageIds;
    };
    // Ids arrive low byte first after the 2-byte header: 0x09, 0x04 is 0x0409. The second row
    // names one id twice, and the set keeps it once.
    const std::vector<Case> cases = {
        {5, {0x06, 0x03, 0x09, 0x04, 0x07, 0x04}, {0x0407, 0x0409}},
        {6, {0x06, 0x03, 0x09, 0x04, 0x09, 0x04}, {0x0409}},
        // Too short to hold one id.
        {7, {0x02, 0x03, 0x07, 0x04}, {}},
        // bLength promises more than arrives: only whole ids count.
        {8, {0x08, 0x03, 0x07, 0x04, 0x09}, {0x0407}},
    };
    for (const Case& each : cases)
    {
        const auto simulated = makeDevice();
        simulated->setRawString(0, each.bytes);
        ASSERT_GE(plug(simulated, each.address), 0);
    }
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter->devicesFound.size(), cases.size());
    for (const QSharedPointer<UsbDeviceIf>& device : filter->devicesFound)
    {
        // Matched by bus address, so the test does not depend on the order in which the scan lists
        // the devices.
        const auto each = std::find_if(cases.begin(), cases.end(), [&device](const Case& a_case) {
            return a_case.address == device->getBusAddress();
        });
        ASSERT_NE(each, cases.end());
        SCOPED_TRACE(int(each->address));
        EXPECT_EQ(device->languageIds.values, each->languageIds);
        // The device's own texts only in a language it offers.
        EXPECT_EQ(device->languageId, each->languageIds.count(0x0407) ? 0x0407 : 0);
    }
}

TEST_F(LibUsbBackend, ControllerMakesDevicesOnlyForListedIndexes)
{
    ASSERT_GE(plug(makeDevice()), 0);
    // No host is involved here, so the test has to acquire the context itself before it makes a
    // controller.
    LibUsbContextRef context;
    ASSERT_EQ(context.acquire(), 0);
    {
        // The inner block ends controller and device before the context is released below.
        qx_usb::libusb::LibUsbHostController controller(fabSet.get(), context);
        ASSERT_EQ(controller.deviceCount(), 1);
        // With one device listed, 0 is the only valid index; 1 yields null instead of a device.
        EXPECT_EQ(controller.createDevice(1), nullptr);
        // createDevice() hands out a plain pointer that the caller owns. Until the tree is read,
        // the descriptor holds zeros, while the bus address is known already.
        std::unique_ptr<UsbDeviceIf> device(controller.createDevice(0));
        ASSERT_NE(device, nullptr);
        // Not read yet.
        EXPECT_EQ(device->deviceDescriptor.idVendor, 0);
        EXPECT_EQ(device->getBusAddress(), 5);
    }
    context.release();
}

TEST_F(LibUsbBackend, SetStringDescriptorSendsTheBootProgramsByteForm)
{
    const auto simulated = makeDevice();
    ASSERT_GE(plug(simulated), 0);
    ASSERT_EQ(scan(), 0);
    const QSharedPointer<UsbDeviceIf> device = onlyDevice();
    ASSERT_FALSE(device.isNull());
    simulated->clearTransfers();

    // Returns the number of bytes sent: one character makes a descriptor of 4 bytes. With language
    // 0 the next call fails with -1 before anything reaches the device, which is why one transfer
    // is recorded.
    EXPECT_EQ(device->setStringDescriptor(0x0409, 20, std::string(1, '\x05')), 4);
    EXPECT_EQ(device->setStringDescriptor(0, 20, std::string(1, '\x05')), -1);
    const std::vector<libusbmock::RecordedTransfer> transfers = simulated->transfers();
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].bmRequestType, 0x00);
    EXPECT_EQ(transfers[0].bRequest, 7);
    // The high byte is the string descriptor type 3, the low byte the index: 20 is 0x14. Request 7
    // is SET_DESCRIPTOR, and the language travels in wIndex.
    EXPECT_EQ(transfers[0].wValue, 0x0314);
    EXPECT_EQ(transfers[0].wIndex, 0x0409);
    // The first byte is the total length 4 and the character 0x05 stands last, after a zero byte.
    // In a standard string descriptor its low byte would come first.
    EXPECT_EQ(transfers[0].data, (std::vector<uint8_t>{0x04, 0x02, 0x00, 0x05}));
}

TEST_F(LibUsbBackend, ControlTransfersThroughExecuteGoToTheUnitsInterface)
{
    const auto simulated = makeDevice();
    const QSharedPointer<UsbInterfaceUnitIf> unit = plugDfuUnit(simulated);
    ASSERT_FALSE(unit.isNull());

    // RequestCount answers with wValue bytes that count up from 0. Of the 48 bytes asked for 20
    // arrive, so wLength shrinks to 20 and the last byte is 19. The 0x1234 passed as wIndex is
    // replaced by interface number 1, as the record shows below.
    qx_usb::requests::DeviceRequestWithBuffer partial(0xC1, libusbmock::RequestCount, 20, 0x1234, 48);
    EXPECT_EQ(unit->execute(partial), 20);
    EXPECT_EQ(partial.wLength, 20);
    EXPECT_EQ(partial.data()[19], 19);

    qx_usb::requests::DeviceRequestWithBuffer stalled(0xC1, libusbmock::RequestStall, 0, 0, 48);
    EXPECT_EQ(unit->execute(stalled), qx_usb::UsbErrorPipe);
    // A failed request leaves wLength at the 48 asked for, so the same request object can be sent
    // again unchanged.
    EXPECT_EQ(stalled.wLength, 48);

    qx_usb::requests::DeviceRequestWithBuffer sent(0x41, libusbmock::RequestStore, 0, 0, 3);
    // Byte 1 is left out and arrives as 0x00, so the buffer starts zeroed. In the request type,
    // 0x41 sends to the device and 0xC1 reads from it.
    sent.data()[0] = 0xAA;
    sent.data()[2] = 0x55;
    EXPECT_EQ(unit->execute(sent), 3);

    const std::vector<libusbmock::RecordedTransfer> transfers = simulated->transfers();
    ASSERT_EQ(transfers.size(), 3u);
    EXPECT_EQ(transfers[0].wIndex, 1);
    EXPECT_EQ(transfers[0].wValue, 20);
    EXPECT_EQ(transfers[0].wLength, 48);
    EXPECT_EQ(transfers[2].data, (std::vector<uint8_t>{0xAA, 0x00, 0x55}));
}

// A step held to a budget loses at most one request time-out to a device
// that does not answer: after it, the requests that no time is left for are
// not sent. Before a time-out and after the step nothing is held back.
TEST_F(LibUsbBackend, RequestsOfAStepThatMetATimeOutShareWhatIsLeftOfItsSpan)
{
    const auto simulated = makeDevice();
    const QSharedPointer<UsbInterfaceUnitIf> unit = plugDfuUnit(simulated);
    ASSERT_FALSE(unit.isNull());
    qx_usb::requests::DeviceRequestWithBuffer answered(0xC1, libusbmock::RequestCount, 4, 0, 4);
    {
        // A span of 0 leaves no time from the start, yet the next request goes out, because a
        // budget holds requests back only after one has timed out.
        const qx_usb::RequestBudget budget(0);
        EXPECT_EQ(unit->execute(answered), 4);
        qx_usb::requests::DeviceRequestWithBuffer hung(0xC1, libusbmock::RequestHang, 0, 0, 4);
        EXPECT_EQ(unit->execute(hung), qx_usb::UsbErrorTimeout);
        EXPECT_EQ(unit->lastResult(), qx_usb::UsbErrorTimeout);
        {
            // An inner step starts afresh.
            const qx_usb::RequestBudget inner(0);
            EXPECT_EQ(unit->execute(answered), 4);
        }
        // The span is used up, and so is its one time-out.
        EXPECT_EQ(unit->execute(answered), qx_usb::UsbErrorTimeout);
        EXPECT_EQ(unit->lastResult(), qx_usb::UsbErrorTimeout);
    }
    EXPECT_EQ(unit->execute(answered), 4);
    EXPECT_EQ(unit->lastResult(), 4);
    const std::vector<libusbmock::RecordedTransfer> transfers = simulated->transfers();
    // Four of the five calls arrived: the first answered one, the hung one, the one under the
    // inner budget and the one after the step. The call refused under the used-up budget is
    // missing.
    ASSERT_EQ(transfers.size(), 4u);
    EXPECT_EQ(transfers[1].bRequest, libusbmock::RequestHang);
}

TEST_F(LibUsbBackend, ClaimIsMadeOnceAndGivenBack)
{
    const auto simulated = makeDevice();
    ASSERT_GE(plug(simulated), 0);
    ASSERT_EQ(scan(), 0);
    QSharedPointer<UsbInterfaceUnitIf> unit = dfuUnit(0);
    ASSERT_FALSE(unit.isNull());

    EXPECT_EQ(unit->claim(), 0);
    // The second claim repeats the recorded result 0 without asking the device, so the count stays
    // at 1. Claims do not nest: one release() ends them.
    EXPECT_EQ(unit->claim(), 0);
    EXPECT_EQ(simulated->claims, 1);
    EXPECT_EQ(unit->release(), 0);
    EXPECT_EQ(simulated->releases, 1);
    // Nothing is claimed any more, so release() reports success and sends nothing.
    EXPECT_EQ(unit->release(), 0);
    EXPECT_EQ(simulated->releases, 1);

    // A refused claim stays recorded until release.
    simulated->claimError = EBUSY;
    EXPECT_EQ(unit->claim(), qx_usb::UsbErrorBusy);
    simulated->claimError = 0;
    // The device would accept by now, but the recorded refusal is returned; a caller that wants to
    // retry has to call release() first. The count of 2 shows that this call did not get through.
    EXPECT_EQ(unit->claim(), qx_usb::UsbErrorBusy);
    EXPECT_EQ(simulated->claims, 2);
    // Clears the recorded refusal. The interface was not held, so nothing is given back and the
    // count stays at 1.
    EXPECT_EQ(unit->release(), 0);
    EXPECT_EQ(simulated->releases, 1);
    EXPECT_EQ(unit->claim(), 0);
    EXPECT_EQ(simulated->claims, 3);

    // Whatever a caller left claimed goes back with the tree.
    unit.reset();
    filter.reset(new UsbFilter());
    EXPECT_EQ(simulated->releases, 2);
}

TEST_F(LibUsbBackend, AlternateSettingsAreSelectedOnTheDevice)
{
    const auto simulated = makeDevice();
    ASSERT_GE(plug(simulated), 0);
    ASSERT_EQ(scan(), 0);
    const QSharedPointer<UsbInterfaceUnitIf> unit = dfuUnit(1);
    ASSERT_FALSE(unit.isNull());
    // libusb selects an alternate setting only on an interface that is claimed.
    ASSERT_EQ(unit->claim(), 0);
    EXPECT_EQ(unit->setAltSetting(), 0);
    // Recorded as interface number * 256 + alternate setting: interface 1 with setting 1 gives
    // 257.
    EXPECT_EQ(simulated->lastSetInterface, 1 * 256 + 1);

    // Refused (libusb: LIBUSB_ERROR_NOT_FOUND): any error is -1.
    simulated->setInterfaceError = EINVAL;
    EXPECT_EQ(dfuUnit(0)->setAltSetting(), -1);
    // Still 257: a refused selection is not recorded, so the value is the one of the first call.
    EXPECT_EQ(simulated->lastSetInterface, 1 * 256 + 1);
}

TEST_F(LibUsbBackend, KernelDriverIsDetachedOnceAndAttachedAgain)
{
    const auto simulated = makeDevice();
    // The driver is bound to interface 0 alone; the DFU interface has none, which the calls on
    // dfuUnit(0) rely on.
    const int id = plug(simulated, 5, {{0, "cdc_acm"}});
    ASSERT_GE(id, 0);
    ASSERT_EQ(scan(), 0);
    QSharedPointer<UsbInterfaceUnitIf> unit = communicationUnit();
    ASSERT_FALSE(unit.isNull());
    ASSERT_EQ(bed.kernelDriver(id, 0), "cdc_acm");

    EXPECT_EQ(unit->detachKernelDriver(), 0);
    EXPECT_EQ(bed.kernelDriver(id, 0), "");
    // The unit remembers that it detached the driver, so a repeated call succeeds without a second
    // request. attachKernelDriver() behaves likewise, and both counters stay at 1.
    EXPECT_EQ(unit->detachKernelDriver(), 0);
    EXPECT_EQ(simulated->detaches, 1);
    EXPECT_EQ(unit->attachKernelDriver(), 0);
    EXPECT_EQ(bed.kernelDriver(id, 0), "cdc_acm");
    EXPECT_EQ(unit->attachKernelDriver(), 0);
    EXPECT_EQ(simulated->attaches, 1);

    // An interface without a kernel driver: nothing to detach, no failure.
    EXPECT_EQ(dfuUnit(0)->detachKernelDriver(), 0);
    EXPECT_EQ(dfuUnit(0)->attachKernelDriver(), 0);
    EXPECT_EQ(simulated->detaches, 1);

    // A unit that goes gives its interface back and the driver with it.
    EXPECT_EQ(unit->detachKernelDriver(), 0);
    EXPECT_EQ(unit->claim(), 0);
    // A claimed interface belongs to usbfs, the kernel's access for user programs. It has to be
    // released before cdc_acm can be bound again, so the order at the unit's end matters.
    EXPECT_EQ(bed.kernelDriver(id, 0), "usbfs");
    unit.reset();
    filter.reset(new UsbFilter());
    EXPECT_EQ(bed.kernelDriver(id, 0), "cdc_acm");
}

TEST_F(LibUsbBackend, ResetAndConfigurationReachTheDevice)
{
    const auto simulated = makeDevice();
    const int id = plug(simulated);
    ASSERT_GE(id, 0);
    ASSERT_EQ(scan(), 0);
    const QSharedPointer<UsbDeviceIf> device = onlyDevice();
    ASSERT_FALSE(device.isNull());

    EXPECT_EQ(device->reset(), 0);
    EXPECT_EQ(dfuUnit(0)->reset(), 0);
    const auto* libusbDevice = dynamic_cast<qx_usb::libusb::LibUsbDevice*>(device.data());
    ASSERT_NE(libusbDevice, nullptr);
    // The third way to the same reset, after device and unit: it works on the handle of the device
    // that is already open. Hence the count of 3.
    qx_usb::libusb::LibUsbBusReset busReset(libusbDevice->deviceHandle());
    EXPECT_EQ(busReset.reset(), 0);
    EXPECT_EQ(simulated->resets, 3);

    // Sets the configuration's own value, 1. Both the simulated device and the test bed are asked,
    // so a result of 0 without a request would be noticed.
    EXPECT_EQ(device->configurations[0]->setConfiguration(), 0);
    EXPECT_EQ(simulated->lastConfiguration, 1);
    EXPECT_EQ(bed.activeConfiguration(id), 1);
}

TEST_F(LibUsbBackend, FilterKeepsTheVendorsDfuInterfaceOnly)
{
    const auto simulated = makeDevice(1);
    ASSERT_GE(plug(simulated, 5), 0);
    ASSERT_GE(plug(makeDevice(2), 6), 0);

    // The connection thread's check of one DFU port.
    filter->deviceGroups.push_back(QSharedPointer<UsbFilterElementList>(new UsbFilterElementList{
        QSharedPointer<qx_usb::descriptors::UsbFilterElement>(
            new qx_usb::interfaces::UsbFilterElementUsbDeviceT<qx_usb::interfaces::getUsbDeviceAddress>(5))}));
    // The device plugged in at address 5 has product id 1 and must pass, although the second list
    // names product 3.
    for (uint16_t product : {1, 3})
    {
        filter->deviceDescriptorGroups.push_back(QSharedPointer<UsbFilterElementList>(
            new UsbFilterElementList{DeviceDescr::element<qx_usb::descriptors::getVendorId>(libusbmock::VendorId),
                                     DeviceDescr::element<qx_usb::descriptors::getProductId>(product)}));
    }
    filter->interfaceGroups.push_back(QSharedPointer<UsbFilterElementList>(new UsbFilterElementList{
        QSharedPointer<qx_usb::descriptors::UsbFilterElement>(
            new UsbFilterElementInterfaceDescrT<qx_usb::descriptors::getInterfaceClass>(0xFE)),
        QSharedPointer<qx_usb::descriptors::UsbFilterElement>(
            new UsbFilterElementInterfaceDescrT<qx_usb::descriptors::getInterfaceSubClass>(0x01))}));

    ASSERT_EQ(scan(), 0);
    const QSharedPointer<UsbDeviceIf> device = onlyDevice();
    ASSERT_FALSE(device.isNull());
    EXPECT_EQ(device->getBusAddress(), 5);
    ASSERT_EQ(device->configurations.size(), 1u);
    // Two interfaces drop out: the communication interface has another class, and number 2 has the
    // right class but no functional descriptor. What remains is number 1, now at index 0.
    ASSERT_EQ(device->configurations[0]->interfaces.size(), 1u);
    EXPECT_EQ(device->configurations[0]->interfaces[0]->units[0]->descriptor.bInterfaceNumber, 1);
}

TEST_F(LibUsbBackend, UnpluggedDeviceFailsAndComesBackUnderItsNewAddress)
{
    const auto simulated = makeDevice();
    const int id = plug(simulated, 5);
    ASSERT_GE(id, 0);
    ASSERT_EQ(scan(), 0);
    const QSharedPointer<UsbDeviceIf> old = onlyDevice();
    const QSharedPointer<UsbInterfaceUnitIf> oldUnit = dfuUnit(1);
    ASSERT_FALSE(oldUnit.isNull());

    // The device leaves address 5 and returns as 9. The objects from the first scan still refer to
    // the device that is gone, so requests through them fail instead of reaching the new one.
    ASSERT_TRUE(bed.replugDevice(id, 9));
    qx_usb::requests::DeviceRequestWithBuffer request(0xC1, libusbmock::RequestCount, 4, 0, 4);
    EXPECT_EQ(oldUnit->execute(request), qx_usb::UsbErrorNoDevice);
    EXPECT_EQ(request.wLength, 4);
    EXPECT_LT(old->reset(), 0);

    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter->devicesFound.size(), 1u);
    EXPECT_EQ(filter->devicesFound[0]->getBusAddress(), 9);
    // The old object keeps the address it was found under; a caller has to scan again to reach the
    // device at its new address.
    EXPECT_EQ(old->getBusAddress(), 5);
}

// --- the process-wide context ---------------------------------------------

TEST_F(LibUsbBackend, TwoHostsShareOneContext)
{
    ASSERT_GE(plug(makeDevice()), 0);
    // The counter runs on over the whole process and earlier tests have added to it, so the tests
    // compare differences from this value.
    const unsigned made = LibUsbContextRef::contextsMade();
    ASSERT_EQ(scan(), 0);
    libusb_context* const context = LibUsbContextRef::processContext();
    ASSERT_NE(context, nullptr);

    std::unique_ptr<UsbFilter> second(new UsbFilter());
    ASSERT_EQ(scan(*second), 0);
    EXPECT_EQ(second->devicesFound.size(), 1u);
    EXPECT_EQ(LibUsbContextRef::processContext(), context);
    EXPECT_EQ(LibUsbContextRef::contextsMade(), made + 1);

    // The first host gives its reference back, but the second still holds one. The context ends
    // with the last reference, not with the host that made it.
    filter.reset();
    EXPECT_EQ(LibUsbContextRef::processContext(), context);
    second.reset();
    EXPECT_EQ(LibUsbContextRef::processContext(), nullptr);
    EXPECT_EQ(LibUsbContextRef::useCount(), 0);
}

TEST_F(LibUsbBackend, HostWithTheOnlyReferenceStartsAFreshContextOnEachScan)
{
    ASSERT_GE(plug(makeDevice()), 0);
    const unsigned made = LibUsbContextRef::contextsMade();
    ASSERT_EQ(scan(), 0);
    // The same host again: the devices found go first, then the host's
    // reference, and with it the context.
    ASSERT_EQ(filter->scan(nullptr, 0x0407), 0);
    EXPECT_EQ(filter->devicesFound.size(), 1u);
    // One context for each scan: nothing held a reference in between, so the first ended before
    // the second was made.
    EXPECT_EQ(LibUsbContextRef::contextsMade(), made + 2);
}

TEST_F(LibUsbBackend, DeviceHeldByACallerKeepsItsContextAlive)
{
    ASSERT_GE(plug(makeDevice()), 0);
    const unsigned made = LibUsbContextRef::contextsMade();
    ASSERT_EQ(scan(), 0);
    QSharedPointer<UsbDeviceIf> kept = onlyDevice();
    QSharedPointer<UsbInterfaceUnitIf> keptUnit = dfuUnit(1);
    ASSERT_FALSE(keptUnit.isNull());
    ASSERT_EQ(keptUnit->claim(), 0);

    ASSERT_EQ(filter->scan(nullptr, 0x0407), 0);
    // One context for both scans, in contrast to the test before: the kept device holds a
    // reference, so the count did not drop to 0 when the host let go.
    EXPECT_EQ(LibUsbContextRef::contextsMade(), made + 1);
    qx_usb::requests::DeviceRequestWithBuffer request(0xC1, libusbmock::RequestCount, 6, 0, 6);
    // Sent through the claim made before the second scan, which shows that the rescan touched
    // neither the open handle nor the claim.
    EXPECT_EQ(keptUnit->execute(request), 6);

    // Even without any host the kept tree works and holds the context.
    filter.reset();
    EXPECT_NE(LibUsbContextRef::processContext(), nullptr);
    EXPECT_EQ(keptUnit->execute(request), 6);
    EXPECT_EQ(kept->getStringDescriptor(0x0407, 1), "Hersteller");
    keptUnit.reset();
    kept.reset();
    EXPECT_EQ(LibUsbContextRef::processContext(), nullptr);
}

TEST_F(LibUsbBackend, StandAloneHandleOpensTheDeviceAndHoldsTheContext)
{
    ASSERT_GE(plug(makeDevice()), 0);
    ASSERT_EQ(scan(), 0);
    const auto* device = dynamic_cast<qx_usb::libusb::LibUsbDevice*>(onlyDevice().data());
    ASSERT_NE(device, nullptr);
    libusb_device* const usbDevice = device->deviceHandle()->device();
    // The device object keeps the libusb device while the handle opens it.
    const QSharedPointer<UsbDeviceIf> keep = onlyDevice();
    qx_usb::libusb::LibUsbContextRef context;
    ASSERT_EQ(context.acquire(), 0);
    qx_usb::libusb::LibUsbHandle handle(context, usbDevice);
    ASSERT_NE(handle.handle(), nullptr);
    // Gives back the test's own reference. The handle was opened with one of its own and stays
    // usable, as the descriptor read below shows.
    context.release();
    filter.reset();
    EXPECT_NE(LibUsbContextRef::processContext(), nullptr);
    uint8_t bytes[18] = {};
    EXPECT_EQ(libusb_get_descriptor(handle.handle(), LIBUSB_DT_DEVICE, 0, bytes, sizeof(bytes)), 18);
    // After release() the reference is empty, so opening with it is refused. The handle opened
    // before is closed all the same, and handle() is null afterwards.
    EXPECT_EQ(handle.open(context, usbDevice), qx_usb::UsbErrorInvalidParam);
    EXPECT_EQ(handle.handle(), nullptr);
}

// A host that notes, at its own end, how many devices the filter still holds. Its destructor body
// runs before that of LibUsbHost, so the number is taken while the base host is still complete.
class ObservedHost : public LibUsbHost
{
public:
    ObservedHost(UsbInterfaceFabSet* a_fabSet, const UsbFilter* a_filter, std::vector<size_t>* a_devicesSeenAtEnd)
        : LibUsbHost(a_fabSet), m_filter(a_filter), m_devicesSeenAtEnd(a_devicesSeenAtEnd)
    {
    }
    ~ObservedHost() override
    {
        m_devicesSeenAtEnd->push_back(m_filter->devicesFound.size());
    }

private:
    const UsbFilter* m_filter;
    std::vector<size_t>* m_devicesSeenAtEnd;
};

TEST_F(LibUsbBackend, FilterRescannedWithANewHostDropsTheOldDevicesFirst)
{
    ASSERT_GE(plug(makeDevice()), 0);
    std::vector<size_t> devicesSeenAtEnd;
    ASSERT_EQ(filter->scan(new ObservedHost(fabSet.get(), filter.get(), &devicesSeenAtEnd), 0x0407), 0);
    QSharedPointer<UsbInterfaceUnitIf> kept = dfuUnit(1);
    ASSERT_FALSE(kept.isNull());
    ASSERT_EQ(filter->devicesFound.size(), 1u);

    ASSERT_EQ(filter->scan(new ObservedHost(fabSet.get(), filter.get(), &devicesSeenAtEnd), 0x0407), 0);
    // One entry, because one host has ended: the first, which saw an empty device list. The second
    // is alive until the filter goes and adds the other 0.
    EXPECT_EQ(devicesSeenAtEnd, std::vector<size_t>{0});
    EXPECT_EQ(filter->devicesFound.size(), 1u);
    qx_usb::requests::DeviceRequestWithBuffer request(0xC1, libusbmock::RequestCount, 2, 0, 2);
    // The unit comes from the first host, which is gone by now, and still works on the device.
    EXPECT_EQ(kept->execute(request), 2);
    kept.reset();
    filter.reset();
    EXPECT_EQ(devicesSeenAtEnd, (std::vector<size_t>{0, 0}));
}

// libusb warns when a context ends while devices of it still hold
// references; capture what it says.
std::mutex logMutex;
// Guarded by logMutex, since libusb may log from a thread other than the test's.
std::vector<std::string> logLines;

void LIBUSB_CALL captureLog(libusb_context*, enum libusb_log_level, const char* a_text)
{
    std::lock_guard<std::mutex> lock(logMutex);
    // Copies the text, because the buffer belongs to libusb and is not valid after the callback
    // returns.
    logLines.emplace_back(a_text);
}

TEST_F(LibUsbBackend, EveryScanGivesItsDeviceListBack)
{
    ASSERT_GE(plug(makeDevice(1), 5), 0);
    ASSERT_GE(plug(makeDevice(2), 6), 0);
    libusb_set_log_cb(nullptr, captureLog, LIBUSB_LOG_CB_GLOBAL);
    // A second host keeps one context over all scans of the first.
    std::unique_ptr<UsbFilter> keeper(new UsbFilter());
    ASSERT_EQ(scan(*keeper), 0);
    // The level is set on this one context. Without the keeper each round would make a new context
    // that lacks the setting.
    libusb_set_option(LibUsbContextRef::processContext(), LIBUSB_OPTION_LOG_LEVEL, LIBUSB_LOG_LEVEL_WARNING);
    {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.clear();
    }
    // Lets product 2 through, so in each round the other device is listed and then rejected. Its
    // reference has to be given back as well.
    filter->deviceDescriptorGroups.push_back(QSharedPointer<UsbFilterElementList>(
        new UsbFilterElementList{DeviceDescr::element<qx_usb::descriptors::getProductId>(2)}));
    for (int round = 0; round < 5; ++round)
    {
        ASSERT_EQ(scan(), 0);
        ASSERT_EQ(filter->devicesFound.size(), 1u);
    }
    // With both filters gone the context ends, and that is when libusb warns about devices still
    // referenced. The callback therefore has to stay installed until after these two lines.
    filter.reset();
    keeper.reset();
    libusb_set_log_cb(nullptr, nullptr, LIBUSB_LOG_CB_GLOBAL);
    std::lock_guard<std::mutex> lock(logMutex);
    for (const std::string& line : logLines)
    {
        EXPECT_EQ(line.find("referenced"), std::string::npos) << line;
        EXPECT_EQ(line.find("left some devices"), std::string::npos) << line;
    }
}

TEST_F(LibUsbBackend, TwoThreadsScanAtOnce)
{
    ASSERT_GE(plug(makeDevice(1), 5), 0);
    ASSERT_GE(plug(makeDevice(2), 6), 0);
    // Each thread has its own fab set and filter, so the process-wide context is what the two
    // share. Failures are counted and not asserted here; the main thread checks the counts.
    auto work = [](int* a_failures) {
        std::unique_ptr<UsbInterfaceFabSet> ownFabSet = NTestSupport::makeLibUsbFabSet();
        UsbFilter ownFilter;
        for (int round = 0; round < 8; ++round)
        {
            if (ownFilter.scan(new LibUsbHost(ownFabSet.get()), 0x0407) != 0 || ownFilter.devicesFound.size() != 2)
            {
                ++*a_failures;
                // Skips the request below, which would index devicesFound although the number of
                // devices is not known to be 2.
                continue;
            }
            qx_usb::requests::DeviceRequestWithBuffer request(0xC1, libusbmock::RequestCount, 3, 0, 3);
            // round % 2 alternates between the two devices, so both get requests while the other
            // thread may be scanning.
            if (ownFilter.devicesFound[round % 2]->configurations[0]->interfaces[1]->units[0]->execute(request) != 3)
            {
                ++*a_failures;
            }
        }
    };
    int failuresA = 0;
    int failuresB = 0;
    // Each thread writes to its own counter, and the main thread reads them after join(), so plain
    // ints are enough.
    std::thread first(work, &failuresA);
    std::thread second(work, &failuresB);
    first.join();
    second.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
}

} // namespace
