// The real libusb against devices that exist only in the umockdev test bed.

#include <libusb.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "usbmock/descriptors.h"
#include "usbmock/fd_table_lock.h"
#include "usbmock/test_bed.h"

using namespace NUsbMock;

namespace
{

// These ids go into the test device's descriptors. The tests compare them with what libusb reads
// back, and the hotplug callback filters on VENDOR_ID.
const std::uint16_t VENDOR_ID = 0xF055;
const std::uint16_t PRODUCT_ID = 0x0002;
// A different product id makes it visible in a device list that a device came back with new
// descriptors and not just at a new address.
const std::uint16_t PRODUCT_ID_DFU_MODE = 0x0003;
// Time limit of a vendor transfer unless the caller of vendorIn gives another; it also bounds the
// wait for a node to vanish in NodeOpenedAsItsDeviceLeavesGetsNoDevice.
const unsigned TIMEOUT_MS = 1000;

// Vendor requests of the test device.
const std::uint8_t REQ_PATTERN = 0x01;  // IN: wLength bytes (i + wValue), at most wIndex of them when wIndex != 0
// wValue names the slot the data is kept in, so transfers with different wValues do not overwrite
// one another.
const std::uint8_t REQ_STORE = 0x02;    // OUT: kept for REQ_LOAD
const std::uint8_t REQ_STALL = 0x03;
const std::uint8_t REQ_ENDING = 0x04;   // ends as wValue says: 0 time-out, 1 no device, 2 I/O error
const std::uint8_t REQ_LOAD = 0x05;     // IN: what REQ_STORE kept

// Builds the descriptors that the tests' expectations are written against. Configuration 1 has
// interface 0 with one bulk IN endpoint and interface 1 with alternate settings 0 and 1;
// configuration 2 has a single interface left at its defaults. Changing a number here means
// changing the checks on claims, alternate settings and configurations too. The product id is the
// one thing a caller can vary.
std::vector<std::uint8_t> deviceBlob(std::uint16_t a_ui16ProductId)
{
    CDeviceDescription oDevice;
    oDevice.m_ui16VendorId = VENDOR_ID;
    oDevice.m_ui16ProductId = a_ui16ProductId;
    // The string indexes must match those CTestDevice fills with setString: 1 and 2 here, 4 and 5
    // for the alternate settings below.
    oDevice.m_ui8ManufacturerIndex = 1;
    oDevice.m_ui8ProductIndex = 2;

    CConfigurationDescription oFirst;
    oFirst.m_ui8Value = 1;
    CInterfaceDescription oData;
    oData.m_ui8Number = 0;
    oData.m_oEndpoints.push_back(CEndpointDescription{0x81, 0x02, 512, 0, {}});
    oFirst.m_oInterfaces.push_back(oData);
    // Both passes describe interface 1, so they become two alternate settings of one interface.
    // Their string indexes are 4 + 0 = 4 and 4 + 1 = 5.
    for (std::uint8_t ui8Alt = 0; ui8Alt < 2; ++ui8Alt)
    {
        CInterfaceDescription oDfu;
        oDfu.m_ui8Number = 1;
        oDfu.m_ui8AlternateSetting = ui8Alt;
        oDfu.m_ui8Class = 0xFE;
        oDfu.m_ui8SubClass = 0x01;
        oDfu.m_ui8Protocol = 0x02;
        oDfu.m_ui8StringIndex = static_cast<std::uint8_t>(4 + ui8Alt);
        // Just one of the two settings carries the extra descriptor, so a test can tell that its
        // bytes were attached to the right setting.
        if (ui8Alt == 1)
            oDfu.m_oExtra = buildDfuFunctionalDescriptor(0x0B, 255, 2048);
        oFirst.m_oInterfaces.push_back(oDfu);
    }
    oDevice.m_oConfigurations.push_back(oFirst);

    CConfigurationDescription oSecond;
    oSecond.m_ui8Value = 2;
    oSecond.m_oInterfaces.push_back(CInterfaceDescription());
    oDevice.m_oConfigurations.push_back(oSecond);
    return buildDescriptors(oDevice);
}

// The device side of the tests. It answers control transfers from its descriptor table first and
// its own vendor requests second, and records the claims, resets and other events the bed reports.
// The hooks run on another thread than the test that reads the records, hence the atomics and the
// mutex around the stored data.
class CTestDevice : public CDeviceHandler
{
public:
    CTestDevice()
        : m_oTable(deviceBlob(PRODUCT_ID))
    {
        m_oTable.setString(1, u"Test Maker");
        m_oTable.setString(2, u"Mock device");
        m_oTable.setString(4, u"First region");
        // Index 5 exists in two languages: 0x0407 here and the default one in the next call. The
        // test reads back 0x0409 and then 0x0407 as the table's language list.
        m_oTable.setString(5, u"Zweiter Bereich", 0x0407);
        m_oTable.setString(5, u"Second region");
    }

    // Asks the descriptor table first; what it does not answer must be a vendor request, and is
    // otherwise stalled. For an IN request the answer is written to a_pui8Data and its length
    // returned in the result; for an OUT request a_pui8Data holds the bytes sent.
    CTransferResult controlTransfer(const CSetupPacket& a_oSetup, std::uint8_t* a_pui8Data) override
    {
        ++m_iControlTransfers;
        CTransferResult oResult;
        if (m_oTable.answer(a_oSetup, a_pui8Data, oResult))
            return oResult;
        // The type is the same for both directions: the request types 0xC0 (IN) and 0x40 (OUT)
        // used by vendorIn and vendorOut both give 0x40 here.
        if (a_oSetup.type() != 0x40)
            return CTransferResult::stall();
        switch (a_oSetup.m_ui8Request)
        {
        case REQ_PATTERN: {
            std::uint32_t ui32Length = a_oSetup.m_ui16Length;
            // A wIndex below wLength forces a short answer: wLength 300 with wIndex 3 gives 3
            // bytes. A wIndex of 0, or one not below wLength, leaves the full length, so the
            // buffer is never overrun.
            if (a_oSetup.m_ui16Index != 0 && a_oSetup.m_ui16Index < ui32Length)
                ui32Length = a_oSetup.m_ui16Index;
            // The cast keeps the low byte, so the pattern wraps: with wValue 0x10, byte 299 is 315
            // - 256 = 59.
            for (std::uint32_t i = 0; i < ui32Length; ++i)
                a_pui8Data[i] = static_cast<std::uint8_t>(i + a_oSetup.m_ui16Value);
            return CTransferResult::ok(ui32Length);
        }
        case REQ_STORE: {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            // Replaces what the slot held before, including its length, so a shorter store leaves
            // no tail of an older one.
            m_oStored[a_oSetup.m_ui16Value].assign(a_pui8Data, a_pui8Data + a_oSetup.m_ui16Length);
            // The count is 0 because nothing is sent back. libusb still reports the bytes written
            // to its caller: the test gets 6 for 6 bytes sent.
            return CTransferResult::ok(0);
        }
        case REQ_LOAD: {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            // A slot never stored to is created empty here, so loading it succeeds with 0 bytes
            // instead of stalling.
            const std::vector<std::uint8_t>& oStored = m_oStored[a_oSetup.m_ui16Value];
            // Limited by both sides: 6 stored bytes asked for with wLength 64 give 6, and 16
            // stored bytes asked for with wLength 8 would give 8.
            const std::size_t uiLength = std::min<std::size_t>(oStored.size(), a_oSetup.m_ui16Length);
            std::copy(oStored.begin(), oStored.begin() + static_cast<std::ptrdiff_t>(uiLength), a_pui8Data);
            return CTransferResult::ok(static_cast<std::uint32_t>(uiLength));
        }
        case REQ_ENDING:
            if (a_oSetup.m_ui16Value == 0)
                return CTransferResult::timeout();
            // Any wValue other than 0 and 1 ends as an I/O error, not just the 2 the tests use.
            return a_oSetup.m_ui16Value == 1 ? CTransferResult::noDevice() : CTransferResult::ioError();
        // Shares the ending of an unknown request, so a mistyped request number shows up in a test
        // as a stall.
        case REQ_STALL:
        default:
            return CTransferResult::stall();
        }
    }

    // Returning 0 lets the claim go through. The interface number is ignored; tests look just at
    // how often the hook ran.
    int onClaimInterface(std::uint8_t) override
    {
        ++m_iClaims;
        return 0;
    }
    int onSetInterface(std::uint8_t a_ui8Interface, std::uint8_t a_ui8Alt) override
    {
        // Packs both numbers into one atomic so that a reader cannot see the interface of one call
        // with the setting of another. Interface 1 with setting 1 gives 256 + 1 = 0x101.
        m_iLastSetInterface = a_ui8Interface * 256 + a_ui8Alt;
        return 0;
    }
    int onSetConfiguration(std::uint8_t a_ui8Configuration) override
    {
        m_iLastConfiguration = a_ui8Configuration;
        return 0;
    }
    int onReset() override
    {
        ++m_iResets;
        // Asks for the replug and returns at once, so the reset can finish before the device
        // moves. The device then appears at the requested address with the other product id.
        if (m_iReplugOnResetTo > 0)
            requestReplug(static_cast<std::uint8_t>(m_iReplugOnResetTo.load()), 20, 30, deviceBlob(PRODUCT_ID_DFU_MODE));
        return 0;
    }
    void onKernelDriverDetached(std::uint8_t) override { ++m_iDetaches; }
    void onKernelDriverAttached(std::uint8_t) override { ++m_iAttaches; }

    std::atomic<int> m_iControlTransfers{0};
    std::atomic<int> m_iClaims{0};
    // -1 stands for "not called yet"; 0 would be a real value, interface 0 with setting 0.
    std::atomic<int> m_iLastSetInterface{-1};
    std::atomic<int> m_iLastConfiguration{-1};
    std::atomic<int> m_iResets{0};
    std::atomic<int> m_iDetaches{0};
    std::atomic<int> m_iAttaches{0};
    // Address to reappear at after a reset; 0 means that a reset leaves the device where it is. A
    // test sets it before it resets the device.
    std::atomic<int> m_iReplugOnResetTo{0};

private:
    CDescriptorTable m_oTable;
    // Guards m_oStored, which REQ_STORE and REQ_LOAD use.
    std::mutex m_oMutex;
    std::map<std::uint16_t, std::vector<std::uint8_t>> m_oStored;
};

// Sends a vendor IN request whose wLength is the size of a_oData, so the caller sizes the vector
// before the call. Returns the number of bytes received or a negative libusb error. The vector is
// not shortened to that number: after a short answer its tail still holds the old bytes. Sizes
// above 65535 do not fit wLength.
int vendorIn(libusb_device_handle* a_poHandle, std::uint8_t a_ui8Request, std::uint16_t a_ui16Value,
             std::uint16_t a_ui16Index, std::vector<std::uint8_t>& a_oData, unsigned a_uiTimeoutMs = TIMEOUT_MS)
{
    return libusb_control_transfer(a_poHandle, 0xC0, a_ui8Request, a_ui16Value, a_ui16Index, a_oData.data(),
                                   static_cast<std::uint16_t>(a_oData.size()), a_uiTimeoutMs);
}

// Sends a vendor OUT request with wIndex 0 and returns the bytes sent or a negative libusb error.
// The data is taken by value because libusb wants a pointer to non-const bytes even for OUT; this
// way a caller can pass a const vector or an empty list.
int vendorOut(libusb_device_handle* a_poHandle, std::uint8_t a_ui8Request, std::uint16_t a_ui16Value,
              std::vector<std::uint8_t> a_oData)
{
    return libusb_control_transfer(a_poHandle, 0x40, a_ui8Request, a_ui16Value, 0, a_oData.data(),
                                   static_cast<std::uint16_t>(a_oData.size()), TIMEOUT_MS);
}

// Gives each test a fresh bed, one handler object and, on first use, a libusb context. Handles
// made by open() belong to the fixture, which closes them in TearDown; a test that wants one gone
// earlier must use the fixture's close(). The device itself is not plugged in until the test asks
// for it.
class UsbTestBedTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so without the mock no test goes
    // on to touch real devices.
    void SetUp() override { ASSERT_TRUE(m_oBed.isMocked()); }

    void TearDown() override
    {
        // Scheduled replugs and unplugs come to their end before the handles are closed, so none
        // runs while libusb is being taken down.
        EXPECT_TRUE(m_oBed.waitForScheduled(2000));
        // libusb needs the handles closed before the context they belong to is ended.
        for (libusb_device_handle* poHandle : m_oHandles)
            libusb_close(poHandle);
        if (m_poContext)
            libusb_exit(m_poContext);
    }

    // Plugs in the standard device with m_poDevice as its handler and returns its index in the
    // bed, 0 for the first. Kernel drivers are given by interface number. A second call would
    // share the same handler, so tests that need two devices call addDevice with a handler of
    // their own.
    int plug(std::uint8_t a_ui8Bus = 1, std::uint8_t a_ui8Address = 5,
             std::map<std::uint8_t, std::string> a_oKernelDrivers = {})
    {
        CMockDeviceSettings oSettings;
        oSettings.m_ui8Bus = a_ui8Bus;
        oSettings.m_ui8Address = a_ui8Address;
        oSettings.m_oDescriptors = deviceBlob(PRODUCT_ID);
        oSettings.m_oKernelDrivers = std::move(a_oKernelDrivers);
        return m_oBed.addDevice(oSettings, m_poDevice);
    }

    // Made on first use, so a test can plug in its device before libusb starts. Once created, the
    // same context serves the whole test, and later changes reach it while it is running.
    libusb_context* context()
    {
        if (!m_poContext)
        {
            // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
            // function that returns one.
            EXPECT_EQ(libusb_init(&m_poContext), 0);
        }
        return m_poContext;
    }

    // The devices libusb lists now, as (bus, address, product id).
    std::vector<std::tuple<int, int, int>> listDevices()
    {
        std::vector<std::tuple<int, int, int>> oFound;
        libusb_device** ppoList = nullptr;
        const ssize_t iCount = libusb_get_device_list(context(), &ppoList);
        // An error from libusb is a negative count, so the loop is skipped and the result is
        // empty.
        for (ssize_t i = 0; i < iCount; ++i)
        {
            libusb_device_descriptor oDescriptor;
            libusb_get_device_descriptor(ppoList[i], &oDescriptor);
            oFound.emplace_back(libusb_get_bus_number(ppoList[i]), libusb_get_device_address(ppoList[i]),
                                oDescriptor.idProduct);
        }
        // The 1 also drops the list's reference on the devices; the results hold plain numbers and
        // need none of them.
        libusb_free_device_list(ppoList, 1);
        return oFound;
    }

    // Opens the device at this bus and address, or returns nullptr if libusb lists none there.
    // Repeated calls give separate handles to the same device, which the tests on claims and on
    // transfers from two threads depend on. The handle is noted for TearDown.
    libusb_device_handle* open(std::uint8_t a_ui8Bus, std::uint8_t a_ui8Address)
    {
        libusb_device** ppoList = nullptr;
        const ssize_t iCount = libusb_get_device_list(context(), &ppoList);
        libusb_device_handle* poHandle = nullptr;
        for (ssize_t i = 0; i < iCount; ++i)
        {
            if (libusb_get_bus_number(ppoList[i]) == a_ui8Bus && libusb_get_device_address(ppoList[i]) == a_ui8Address)
            {
                EXPECT_EQ(libusb_open(ppoList[i], &poHandle), 0);
            }
        }
        // An open handle holds its own reference on its device, so the list can go.
        libusb_free_device_list(ppoList, 1);
        if (poHandle)
            m_oHandles.push_back(poHandle);
        return poHandle;
    }

    void close(libusb_device_handle* a_poHandle)
    {
        // Taken off the list first, or TearDown would close the handle a second time. The handle
        // must come from open() and still be open, since erase needs a found element.
        m_oHandles.erase(std::find(m_oHandles.begin(), m_oHandles.end(), a_poHandle));
        libusb_close(a_poHandle);
    }

    CUsbTestBed m_oBed;
    // Shared with the bed once plugged in, so the test can read the records and change the
    // behaviour of the very object that answers.
    std::shared_ptr<CTestDevice> m_poDevice = std::make_shared<CTestDevice>();
    libusb_context* m_poContext = nullptr;
    std::vector<libusb_device_handle*> m_oHandles;
};

} // namespace

// Without any device added, libusb must list none, even if the machine running the test has real
// ones. This shows that the other tests see the bed's devices alone.
TEST(UsbTestBedEmpty, RealLibusbFindsNoDevices)
{
    CUsbTestBed oBed;
    ASSERT_TRUE(oBed.isMocked());
    libusb_context* poContext = nullptr;
    ASSERT_EQ(libusb_init(&poContext), 0);
    libusb_device** ppoList = nullptr;
    EXPECT_EQ(libusb_get_device_list(poContext, &ppoList), 0);
    libusb_free_device_list(ppoList, 1);
    libusb_exit(poContext);
}

TEST_F(UsbTestBedTest, LibusbEnumeratesTheDescriptors)
{
    // Filled in by hand instead of with plug(), to move bus, address, port and speed away from the
    // values the other tests use.
    CMockDeviceSettings oSettings;
    oSettings.m_ui8Bus = 3;
    oSettings.m_ui8Address = 17;
    oSettings.m_ui8Port = 4;
    oSettings.m_eSpeed = E_SPEED_FULL;
    oSettings.m_oDescriptors = deviceBlob(PRODUCT_ID);
    ASSERT_EQ(m_oBed.addDevice(oSettings, m_poDevice), 0);
    // A second device on another bus shows that the two are kept apart; the result 1 is its index
    // in the bed.
    ASSERT_EQ(m_oBed.addDevice(1, 2, deviceBlob(PRODUCT_ID_DFU_MODE), E_SPEED_HIGH, std::make_shared<CTestDevice>()),
              1);
    // Bus and address are padded to three digits in the node's name, as the kernel does.
    EXPECT_EQ(m_oBed.deviceNode(0), "/dev/bus/usb/003/017");

    libusb_device** ppoList = nullptr;
    ASSERT_EQ(libusb_get_device_list(context(), &ppoList), 2);
    libusb_device* poDevice = nullptr;
    for (int i = 0; i < 2; ++i)
    {
        // Picked by bus number, because the order of libusb's list is not something to rely on.
        if (libusb_get_bus_number(ppoList[i]) == 3)
            poDevice = ppoList[i];
    }
    ASSERT_NE(poDevice, nullptr);
    EXPECT_EQ(libusb_get_device_address(poDevice), 17);
    EXPECT_EQ(libusb_get_port_number(poDevice), 4);
    EXPECT_EQ(libusb_get_device_speed(poDevice), LIBUSB_SPEED_FULL);

    libusb_device_descriptor oDescriptor;
    ASSERT_EQ(libusb_get_device_descriptor(poDevice, &oDescriptor), 0);
    EXPECT_EQ(oDescriptor.idVendor, VENDOR_ID);
    EXPECT_EQ(oDescriptor.idProduct, PRODUCT_ID);
    EXPECT_EQ(oDescriptor.bNumConfigurations, 2);

    libusb_config_descriptor* poConfig = nullptr;
    ASSERT_EQ(libusb_get_active_config_descriptor(poDevice, &poConfig), 0);
    EXPECT_EQ(poConfig->bConfigurationValue, 1);
    ASSERT_EQ(poConfig->bNumInterfaces, 2);
    EXPECT_EQ(poConfig->interface[0].altsetting[0].bNumEndpoints, 1);
    EXPECT_EQ(poConfig->interface[0].altsetting[0].endpoint[0].bEndpointAddress, 0x81);
    EXPECT_EQ(poConfig->interface[0].altsetting[0].endpoint[0].wMaxPacketSize, 512);
    const libusb_interface& oDfu = poConfig->interface[1];
    ASSERT_EQ(oDfu.num_altsetting, 2);
    EXPECT_EQ(oDfu.altsetting[1].bInterfaceClass, 0xFE);
    // Alternate setting 1 has the string index 4 + 1 = 5.
    EXPECT_EQ(oDfu.altsetting[1].iInterface, 5);
    EXPECT_EQ(oDfu.altsetting[0].extra_length, 0);
    const std::vector<std::uint8_t> oFunctional = buildDfuFunctionalDescriptor(0x0B, 255, 2048);
    // The length is checked before the bytes, so that memcmp stays within what libusb returned.
    ASSERT_EQ(oDfu.altsetting[1].extra_length, static_cast<int>(oFunctional.size()));
    EXPECT_EQ(std::memcmp(oDfu.altsetting[1].extra, oFunctional.data(), oFunctional.size()), 0);
    libusb_free_config_descriptor(poConfig);

    // The 1 is a position counted from 0, not a configuration value: the second configuration has
    // the value 2.
    ASSERT_EQ(libusb_get_config_descriptor(poDevice, 1, &poConfig), 0);
    EXPECT_EQ(poConfig->bConfigurationValue, 2);
    libusb_free_config_descriptor(poConfig);
    // Freed last, since poDevice is borrowed from the list and holds no reference of its own.
    libusb_free_device_list(ppoList, 1);
}

TEST_F(UsbTestBedTest, ControlTransfersReachTheHandler)
{
    ASSERT_EQ(plug(), 0);
    libusb_device_handle* poHandle = open(1, 5);
    ASSERT_NE(poHandle, nullptr);
    // libusb refuses to change the alternate setting of an interface the handle has not claimed.
    ASSERT_EQ(libusb_claim_interface(poHandle, 1), 0);
    EXPECT_EQ(m_poDevice->m_iClaims, 1);
    ASSERT_EQ(libusb_set_interface_alt_setting(poHandle, 1, 1), 0);
    EXPECT_EQ(m_poDevice->m_iLastSetInterface, 0x101);

    // OUT with data, then the same bytes back IN.
    const std::vector<std::uint8_t> oSent{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11};
    EXPECT_EQ(vendorOut(poHandle, REQ_STORE, 7, oSent), 6);
    // Larger than the answer and filled with another value, so the 6 returned is the real length
    // and not the size asked for. The tail is cut off before the comparison.
    std::vector<std::uint8_t> oBack(64, 0xAA);
    ASSERT_EQ(vendorIn(poHandle, REQ_LOAD, 7, 0, oBack), 6);
    oBack.resize(6);
    EXPECT_EQ(oBack, oSent);

    // IN with a full and a short answer.
    std::vector<std::uint8_t> oPattern(300);
    ASSERT_EQ(vendorIn(poHandle, REQ_PATTERN, 0x10, 0, oPattern), 300);
    EXPECT_EQ(oPattern[0], 0x10);
    EXPECT_EQ(oPattern[299], static_cast<std::uint8_t>(299 + 0x10));
    // wLength is still 300; wIndex 3 makes the device answer short, which libusb reports as
    // success with 3 bytes.
    EXPECT_EQ(vendorIn(poHandle, REQ_PATTERN, 0, 3, oPattern), 3);

    std::vector<std::uint8_t> oNothing(4);
    EXPECT_EQ(vendorIn(poHandle, REQ_STALL, 0, 0, oNothing), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(vendorOut(poHandle, REQ_STALL, 0, {}), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(vendorIn(poHandle, REQ_PATTERN, 1, 0, oPattern), 300) << "a stall leaves the device usable";

    unsigned char acText[64] = {};
    // The length counts the 11 characters without the terminating zero.
    EXPECT_EQ(libusb_get_string_descriptor_ascii(poHandle, 2, acText, sizeof acText), 11);
    EXPECT_STREQ(reinterpret_cast<char*>(acText), "Mock device");
    // Index 0: the languages of the table.
    unsigned char acLanguages[16] = {};
    // Two bytes of header and two for each of the two languages: 2 + 2 * 2 = 6. The language ids
    // follow with the low byte first.
    ASSERT_EQ(libusb_get_string_descriptor(poHandle, 0, 0, acLanguages, sizeof acLanguages), 6);
    EXPECT_EQ(acLanguages[2] | (acLanguages[3] << 8), 0x0409);
    EXPECT_EQ(acLanguages[4] | (acLanguages[5] << 8), 0x0407);
    unsigned char acGerman[64] = {};
    const int iGerman = libusb_get_string_descriptor(poHandle, 5, 0x0407, acGerman, sizeof acGerman);
    // "Zweiter Bereich" has 15 characters of two bytes each, after a header of 2: 32 bytes in all.
    // The text therefore starts at byte 2.
    EXPECT_EQ(iGerman, 2 + 2 * 15);
    EXPECT_EQ(acGerman[2], 'Z');
    // The table has no string 9, and the request ends as a stall.
    EXPECT_EQ(libusb_get_string_descriptor_ascii(poHandle, 9, acText, sizeof acText), LIBUSB_ERROR_PIPE);

    EXPECT_EQ(libusb_release_interface(poHandle, 1), 0);
}

TEST_F(UsbTestBedTest, TransferEndingsBecomeLibusbErrors)
{
    ASSERT_EQ(plug(), 0);
    libusb_device_handle* poHandle = open(1, 5);
    ASSERT_NE(poHandle, nullptr);
    const struct
    {
        std::uint16_t m_ui16Ending;
        int m_iExpected;
    } aoCases[] = {{0, LIBUSB_ERROR_TIMEOUT}, {1, LIBUSB_ERROR_NO_DEVICE}, {2, LIBUSB_ERROR_IO}};
    for (const auto& oCase : aoCases)
    {
        std::vector<std::uint8_t> oData(8);
        // The 50 ms keep the time-out case short: libusb reports it when the transfer's own time
        // limit has run out.
        EXPECT_EQ(vendorIn(poHandle, REQ_ENDING, oCase.m_ui16Ending, 0, oData, 50), oCase.m_iExpected)
            << "ending " << oCase.m_ui16Ending;
        // The device and the handle stay usable afterwards.
        EXPECT_EQ(vendorIn(poHandle, REQ_PATTERN, 0, 0, oData), 8) << "after ending " << oCase.m_ui16Ending;
    }
}

TEST_F(UsbTestBedTest, RequestsAreCheckedAgainstTheDescriptorsAndClaims)
{
    ASSERT_EQ(plug(), 0);
    // Two handles on one device, as two programs would have; claims belong to a handle and not to
    // the process.
    libusb_device_handle* poFirst = open(1, 5);
    libusb_device_handle* poSecond = open(1, 5);
    ASSERT_NE(poFirst, nullptr);
    ASSERT_NE(poSecond, nullptr);

    EXPECT_EQ(libusb_claim_interface(poFirst, 7), LIBUSB_ERROR_NOT_FOUND);
    ASSERT_EQ(libusb_claim_interface(poFirst, 1), 0);
    // Interface 1 exists and is claimed, but has settings 0 and 1 alone. The error is about the
    // setting and not about the claim.
    EXPECT_EQ(libusb_set_interface_alt_setting(poFirst, 1, 5), LIBUSB_ERROR_NOT_FOUND);
    EXPECT_EQ(libusb_claim_interface(poSecond, 1), LIBUSB_ERROR_BUSY);
    // As on Linux, a claimed interface shows usbfs as its driver. The arguments are the device's
    // index in the bed and the interface number.
    EXPECT_EQ(m_oBed.kernelDriver(0, 1), "usbfs");
    EXPECT_EQ(libusb_set_configuration(poSecond, 2), LIBUSB_ERROR_BUSY) << "interface 1 is claimed";

    // Closing a handle gives its interfaces back.
    close(poFirst);
    // Succeeds just because the first handle's close released the interface; the same call gave
    // BUSY before.
    EXPECT_EQ(libusb_claim_interface(poSecond, 1), 0);
    EXPECT_EQ(libusb_release_interface(poSecond, 1), 0);
    EXPECT_EQ(m_oBed.kernelDriver(0, 1), "");
}

TEST_F(UsbTestBedTest, SetConfigurationChangesTheActiveConfiguration)
{
    ASSERT_EQ(plug(), 0);
    libusb_device_handle* poHandle = open(1, 5);
    ASSERT_NE(poHandle, nullptr);
    int iConfiguration = -1;
    ASSERT_EQ(libusb_get_configuration(poHandle, &iConfiguration), 0);
    EXPECT_EQ(iConfiguration, 1);

    // The device has configurations 1 and 2. The failed call must leave the device as it was for
    // the next one.
    EXPECT_EQ(libusb_set_configuration(poHandle, 3), LIBUSB_ERROR_NOT_FOUND);
    ASSERT_EQ(libusb_set_configuration(poHandle, 2), 0);
    EXPECT_EQ(m_poDevice->m_iLastConfiguration, 2);
    EXPECT_EQ(m_oBed.activeConfiguration(0), 2);
    ASSERT_EQ(libusb_get_configuration(poHandle, &iConfiguration), 0);
    EXPECT_EQ(iConfiguration, 2);
    libusb_config_descriptor* poConfig = nullptr;
    // Asks for the descriptor as well as the number, so both ways of reading the active
    // configuration have to agree.
    ASSERT_EQ(libusb_get_active_config_descriptor(libusb_get_device(poHandle), &poConfig), 0);
    EXPECT_EQ(poConfig->bConfigurationValue, 2);
    libusb_free_config_descriptor(poConfig);
    EXPECT_EQ(libusb_claim_interface(poHandle, 1), LIBUSB_ERROR_NOT_FOUND) << "configuration 2 has no interface 1";
}

TEST_F(UsbTestBedTest, KernelDriversDetachAndAttach)
{
    // The driver sits on interface 0 and leaves interface 1 free, which gives each check below a
    // counterpart.
    ASSERT_EQ(plug(1, 5, {{0, "usbhid"}}), 0);
    libusb_device_handle* poHandle = open(1, 5);
    ASSERT_NE(poHandle, nullptr);

    EXPECT_EQ(libusb_kernel_driver_active(poHandle, 0), 1);
    EXPECT_EQ(libusb_kernel_driver_active(poHandle, 1), 0);
    // A bound kernel driver blocks a claim in the same way another handle does; it has to be
    // detached first.
    EXPECT_EQ(libusb_claim_interface(poHandle, 0), LIBUSB_ERROR_BUSY);
    // Nothing is bound to interface 1, so there is nothing to detach and the handler's count stays
    // at 0.
    EXPECT_EQ(libusb_detach_kernel_driver(poHandle, 1), LIBUSB_ERROR_NOT_FOUND);

    ASSERT_EQ(libusb_detach_kernel_driver(poHandle, 0), 0);
    EXPECT_EQ(m_poDevice->m_iDetaches, 1);
    EXPECT_EQ(libusb_kernel_driver_active(poHandle, 0), 0);
    ASSERT_EQ(libusb_claim_interface(poHandle, 0), 0);
    EXPECT_EQ(libusb_attach_kernel_driver(poHandle, 0), LIBUSB_ERROR_BUSY) << "claimed";
    // The claim must be released before the driver can come back, as the refused attach just above
    // shows.
    ASSERT_EQ(libusb_release_interface(poHandle, 0), 0);
    ASSERT_EQ(libusb_attach_kernel_driver(poHandle, 0), 0);
    EXPECT_EQ(m_poDevice->m_iAttaches, 1);
    EXPECT_EQ(m_oBed.kernelDriver(0, 0), "usbhid");

    // With auto-detach, claim and release do both in one go.
    ASSERT_EQ(libusb_set_auto_detach_kernel_driver(poHandle, 1), 0);
    ASSERT_EQ(libusb_claim_interface(poHandle, 0), 0);
    EXPECT_EQ(m_oBed.kernelDriver(0, 0), "usbfs");
    ASSERT_EQ(libusb_release_interface(poHandle, 0), 0);
    EXPECT_EQ(m_oBed.kernelDriver(0, 0), "usbhid");
    // One detach and one attach came from the explicit calls above, the second of each from the
    // claim and release with auto-detach.
    EXPECT_EQ(m_poDevice->m_iDetaches, 2);
    EXPECT_EQ(m_poDevice->m_iAttaches, 2);
}

TEST_F(UsbTestBedTest, ResetReachesTheHandlerAndKeepsTheClaims)
{
    ASSERT_EQ(plug(), 0);
    libusb_device_handle* poHandle = open(1, 5);
    ASSERT_NE(poHandle, nullptr);
    ASSERT_EQ(libusb_claim_interface(poHandle, 1), 0);
    // The handler asks for no replug here (m_iReplugOnResetTo is 0), so the device keeps its
    // address and the handle stays valid.
    ASSERT_EQ(libusb_reset_device(poHandle), 0);
    EXPECT_EQ(m_poDevice->m_iResets, 1);
    EXPECT_EQ(m_oBed.kernelDriver(0, 1), "usbfs");
    EXPECT_EQ(libusb_release_interface(poHandle, 1), 0);
}

TEST_F(UsbTestBedTest, ReplugShowsTheDeviceUnderItsNewAddress)
{
    ASSERT_EQ(plug(), 0);
    libusb_device_handle* poOld = open(1, 5);
    ASSERT_NE(poOld, nullptr);
    ASSERT_EQ(libusb_claim_interface(poOld, 1), 0);

    // Outlives the callback that writes to it: the callback is deregistered further down, before
    // the end of the test.
    struct CEvents
    {
        std::atomic<int> m_iArrived{0};
        std::atomic<int> m_iLeft{0};
    } oEvents;
    libusb_hotplug_callback_handle iCallback = 0;
    // Registered without the flag that reports devices already present, so the device at address 5
    // causes no arrival. One replug must then give exactly one departure and one arrival.
    ASSERT_EQ(libusb_hotplug_register_callback(
                  context(),
                  static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                  LIBUSB_HOTPLUG_NO_FLAGS, VENDOR_ID, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                  [](libusb_context*, libusb_device*, libusb_hotplug_event a_eEvent, void* a_pvEvents) {
                      CEvents* poEvents = static_cast<CEvents*>(a_pvEvents);
                      if (a_eEvent == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED)
                          ++poEvents->m_iArrived;
                      else
                          ++poEvents->m_iLeft;
                      // 0 keeps the callback registered; another value would remove it after the
                      // first event and the second would be missed.
                      return 0;
                  },
                  &oEvents, &iCallback),
              0);

    ASSERT_TRUE(m_oBed.replugDevice(0, 9));
    EXPECT_EQ(m_oBed.deviceAddress(0), 9);
    EXPECT_EQ(m_oBed.deviceNode(0), "/dev/bus/usb/001/009");
    EXPECT_EQ(listDevices(), (std::vector<std::tuple<int, int, int>>{{1, 9, PRODUCT_ID}}));

    std::vector<std::uint8_t> oData(8);
    // The old handle stays bound to the device that left, even though the same handler now answers
    // at address 9.
    EXPECT_EQ(vendorIn(poOld, REQ_PATTERN, 0, 0, oData), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(libusb_release_interface(poOld, 1), LIBUSB_ERROR_NO_DEVICE);
    libusb_device_handle* poNew = open(1, 9);
    ASSERT_NE(poNew, nullptr);
    EXPECT_EQ(libusb_claim_interface(poNew, 1), 0) << "the old handle's claim went with the old device";
    EXPECT_EQ(vendorIn(poNew, REQ_PATTERN, 0, 0, oData), 8);

    const auto oDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // libusb delivers the events while it is handling events, so the test has to drive it. Slices
    // of 10 ms let the loop notice both counts soon, and the deadline ends it if an event never
    // comes.
    while ((oEvents.m_iArrived < 1 || oEvents.m_iLeft < 1) && std::chrono::steady_clock::now() < oDeadline)
    {
        timeval oTimeout{0, 10000};
        libusb_handle_events_timeout_completed(context(), &oTimeout, nullptr);
    }
    EXPECT_EQ(oEvents.m_iLeft, 1);
    EXPECT_EQ(oEvents.m_iArrived, 1);
    libusb_hotplug_deregister_callback(context(), iCallback);

    // Unplugged for good.
    ASSERT_TRUE(m_oBed.unplugDevice(0));
    EXPECT_FALSE(m_oBed.isPlugged(0));
    EXPECT_TRUE(listDevices().empty());
    // A device that is already gone cannot be unplugged again; the bed says so with false.
    EXPECT_FALSE(m_oBed.unplugDevice(0));
}

TEST_F(UsbTestBedTest, DeviceReenumeratesOnItsOwnAfterReset)
{
    // Set before the reset, since onReset reads it at that moment.
    m_poDevice->m_iReplugOnResetTo = 12;
    ASSERT_EQ(plug(), 0);
    libusb_device_handle* poHandle = open(1, 5);
    ASSERT_NE(poHandle, nullptr);
    const int iReset = libusb_reset_device(poHandle);
    // Both results are right, depending on timing: libusb gives NOT_FOUND when the device has to
    // be found anew after the reset, and 0 when the reset ends before the device moves.
    EXPECT_TRUE(iReset == 0 || iReset == LIBUSB_ERROR_NOT_FOUND) << iReset;
    // The replug runs on its own schedule; listing the devices before it is done could still show
    // the old one.
    ASSERT_TRUE(m_oBed.waitForScheduled(2000));
    EXPECT_EQ(listDevices(), (std::vector<std::tuple<int, int, int>>{{1, 12, PRODUCT_ID_DFU_MODE}}));
    std::vector<std::uint8_t> oData(8);
    EXPECT_EQ(vendorIn(poHandle, REQ_PATTERN, 0, 0, oData), LIBUSB_ERROR_NO_DEVICE);
}

// As with the kernel, the node goes with its device: a program that
// listed the device before gets "no device" when it opens it afterwards,
// as often as it tries (more often than the preload has room for the
// descriptors it tracks), and then finds the next device as usual.
TEST_F(UsbTestBedTest, NodeOfAGoneDeviceCannotBeOpened)
{
    // More than the 50 entries of the preload's table, so an entry leaked by each failed open
    // would fill it before the loop ends.
    const int TRIES = 64;
    ASSERT_EQ(plug(), 0);
    // Taken while the device is still plugged in, for the direct opens after it has gone.
    const std::string strNode = m_oBed.deviceNode(0);
    libusb_device** ppoList = nullptr;
    ASSERT_EQ(libusb_get_device_list(context(), &ppoList), 1);
    // Comes after the listing, so the list still refers to a device whose node no longer exists.
    ASSERT_TRUE(m_oBed.unplugDevice(0));

    libusb_device_handle* poHandle = nullptr;
    EXPECT_EQ(libusb_open(ppoList[0], &poHandle), LIBUSB_ERROR_NO_DEVICE);
    libusb_free_device_list(ppoList, 1);
    for (int iTry = 0; iTry < TRIES; ++iTry)
    {
        // Cleared so that the check below sees the error of this open and not one left from the
        // round before.
        errno = 0;
        ASSERT_EQ(::open(strNode.c_str(), O_RDWR | O_CLOEXEC), -1);
        ASSERT_EQ(errno, ENOENT);
    }
    // The index is 1 although the first device is gone: a departed device keeps its place. Address
    // 7 gives the new one a node of its own.
    ASSERT_EQ(m_oBed.addDevice(1, 7, deviceBlob(PRODUCT_ID), E_SPEED_HIGH, std::make_shared<CTestDevice>()), 1);
    EXPECT_NE(open(1, 7), nullptr);
}

namespace
{

// Keeps umockdev's worker inside one request until the test lets it go:
// meanwhile no client of any node is accepted or answered, as on a machine
// too loaded to run the worker.
class CHoldingDevice : public CTestDevice
{
public:
    // Outside the numbers CTestDevice uses, so the hold does not hide one of its requests.
    static const std::uint8_t REQ_HOLD = 0x06;

    CTransferResult controlTransfer(const CSetupPacket& a_oSetup, std::uint8_t* a_pui8Data) override
    {
        // Anything but the hold request goes on to the normal device, so libusb can list and open
        // this one as usual.
        if (a_oSetup.type() != 0x40 || a_oSetup.m_ui8Request != REQ_HOLD)
            return CTestDevice::controlTransfer(a_oSetup, a_pui8Data);
        std::unique_lock<std::mutex> oLock(m_oHoldMutex);
        m_bHolding = true;
        m_oHoldChanged.notify_all();
        // Waiting gives up the mutex, so release() can take it. Once released the device stays
        // released: a later hold request returns at once.
        m_oHoldChanged.wait(oLock, [this] { return m_bReleased; });
        return CTransferResult::ok(0);
    }

    // Returns when the worker is known to be inside the request. The flag is checked under the
    // mutex, so it does not matter whether the worker got there before the call. There is no time
    // limit; the hold request must be on its way already.
    void waitUntilHolding()
    {
        std::unique_lock<std::mutex> oLock(m_oHoldMutex);
        m_oHoldChanged.wait(oLock, [this] { return m_bHolding; });
    }

    void release()
    {
        std::lock_guard<std::mutex> oLock(m_oHoldMutex);
        m_bReleased = true;
        m_oHoldChanged.notify_all();
    }

private:
    std::mutex m_oHoldMutex;
    std::condition_variable m_oHoldChanged;
    bool m_bHolding = false;
    bool m_bReleased = false;
};

} // namespace

// A node opened just as its device leaves may be accepted by umockdev only
// after the bed has taken the device away. Its request is answered, with
// ENODEV, not cut off (which ends the whole process).
TEST_F(UsbTestBedTest, NodeOpenedAsItsDeviceLeavesGetsNoDevice)
{
    ASSERT_EQ(plug(), 0);
    auto poHolder = std::make_shared<CHoldingDevice>();
    ASSERT_EQ(m_oBed.addDevice(1, 6, deviceBlob(PRODUCT_ID), E_SPEED_HIGH, poHolder), 1);
    libusb_device_handle* poHolding = open(1, 6);
    ASSERT_NE(poHolding, nullptr);
    // Sent from its own thread because the call blocks while the worker is held. Its result is not
    // checked: the hold may last longer than the transfer's time limit.
    std::thread oHolding([&] { vendorOut(poHolding, CHoldingDevice::REQ_HOLD, 0, {}); });
    poHolder->waitUntilHolding();

    const std::string strNode = m_oBed.deviceNode(0);
    // The worker is held, so this open succeeds without the connection having been accepted yet.
    // That is the state under test.
    const int iLate = ::open(strNode.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(iLate, 0);
    int iResult = 0;
    int iErrno = 0;
    // Blocks until the worker runs again, hence a thread. errno belongs to the thread that made
    // the call, so it is copied here and not read by the test's main thread.
    std::thread oAsking([&] {
        std::uint32_t ui32Capabilities = 0;
        iResult = ::ioctl(iLate, USBDEVFS_GET_CAPABILITIES, &ui32Capabilities);
        iErrno = errno;
    });
    // Runs beside the main thread, which must stay free to watch the node and release the worker
    // even if the unplug has to wait.
    std::thread oUnplugging([&] { EXPECT_TRUE(m_oBed.unplugDevice(0)); });
    // The worker goes on once the bed has taken the node away (or, should
    // the bed never do that, after the deadline).
    const auto oDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
    while (::access(strNode.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < oDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Must come before the joins, which would otherwise wait for threads that depend on the held
    // worker.
    poHolder->release();
    oUnplugging.join();
    // iResult and iErrno are plain ints; the join makes them safe to read here.
    oAsking.join();
    oHolding.join();
    EXPECT_EQ(iResult, -1);
    EXPECT_EQ(iErrno, ENODEV);
    ::close(iLate);
}

TEST_F(UsbTestBedTest, PendingTransferEndsWhenTheDeviceGoes)
{
    ASSERT_EQ(plug(), 0);
    libusb_device_handle* poHandle = open(1, 5);
    ASSERT_NE(poHandle, nullptr);

    // A control transfer's buffer starts with the 8 bytes of the setup packet, followed by room
    // for the 8 data bytes.
    std::vector<std::uint8_t> oBuffer(LIBUSB_CONTROL_SETUP_SIZE + 8);
    libusb_fill_control_setup(oBuffer.data(), 0xC0, REQ_ENDING, 0 /* never answered */, 0, 8);
    libusb_transfer* poTransfer = libusb_alloc_transfer(0);
    std::atomic<int> iStatus{-1};
    // The callback gets the address of iStatus as user data and stores the final status there. The
    // limit of 10000 ms is longer than the 5 seconds the test waits, so the transfer cannot end by
    // its own time-out first.
    libusb_fill_control_transfer(
        poTransfer, poHandle, oBuffer.data(),
        [](libusb_transfer* a_poTransfer) {
            *static_cast<std::atomic<int>*>(a_poTransfer->user_data) = a_poTransfer->status;
        },
        &iStatus, 10000);
    ASSERT_EQ(libusb_submit_transfer(poTransfer), 0);
    // Scheduled after the submit, so the device leaves while the transfer is pending.
    ASSERT_TRUE(m_oBed.scheduleUnplug(0, 50));

    const auto oStart = std::chrono::steady_clock::now();
    // -1 means the callback has not run yet; libusb's statuses start at 0. As no other thread
    // handles events, this loop is what lets the callback run.
    while (iStatus < 0 && std::chrono::steady_clock::now() - oStart < std::chrono::seconds(5))
    {
        timeval oTimeout{0, 10000};
        libusb_handle_events_timeout_completed(context(), &oTimeout, nullptr);
    }
    EXPECT_EQ(iStatus, LIBUSB_TRANSFER_NO_DEVICE);
    EXPECT_LT(std::chrono::steady_clock::now() - oStart, std::chrono::seconds(5));
    // Allowed now that the callback has run: a transfer still in flight must not be freed.
    libusb_free_transfer(poTransfer);
}

TEST_F(UsbTestBedTest, EachHandleReapsOnlyItsOwnTransfers)
{
    ASSERT_EQ(plug(), 0);
    // Two handles of one context, so the events of both are handled by whichever thread is doing
    // it at the time. Results given to the wrong handle would show as wrong lengths or bytes.
    libusb_device_handle* apoHandles[2] = {open(1, 5), open(1, 5)};
    ASSERT_NE(apoHandles[0], nullptr);
    ASSERT_NE(apoHandles[1], nullptr);

    std::atomic<int> iMismatches{0};
    std::vector<std::thread> oThreads;
    for (int iThread = 0; iThread < 2; ++iThread)
    {
        oThreads.emplace_back([&, iThread] {
            for (int i = 0; i < 40; ++i)
            {
                // A slot for each thread, so a mismatch cannot come from the threads overwriting
                // each other's stored data.
                const std::uint16_t ui16Slot = static_cast<std::uint16_t>(iThread);
                // The fill values are 0 to 39 in the first thread and 100 to 139 in the second.
                // They never overlap, so another thread's or an older round's data is noticed.
                const std::vector<std::uint8_t> oSent(16, static_cast<std::uint8_t>(iThread * 100 + i));
                std::vector<std::uint8_t> oBack(16);
                if (vendorOut(apoHandles[iThread], REQ_STORE, ui16Slot, oSent) != 16 ||
                    vendorIn(apoHandles[iThread], REQ_LOAD, ui16Slot, 0, oBack) != 16 || oBack != oSent)
                    ++iMismatches;
            }
        });
    }
    for (std::thread& oThread : oThreads)
        oThread.join();
    EXPECT_EQ(iMismatches, 0);
}

TEST(FdTableLock, SitsInFrontOfThePreload)
{
    EXPECT_TRUE(qftFdTableLockInFront());
    // RTLD_NOLOAD gives a handle to the library just if it is already loaded, so this also shows
    // that the test runs under the preload.
    void* pvPreload = dlopen("libumockdev-preload.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(pvPreload, nullptr);
    for (const char* pcName : {"open", "__open_2", "fopen", "close", "fclose"})
    {
        SCOPED_TRACE(pcName);
        void* pvPreloads = dlsym(pvPreload, pcName);
        EXPECT_NE(pvPreloads, nullptr);
        // RTLD_DEFAULT finds the definition that ordinary calls reach. If that were the preload's
        // own, calls would go past the lock.
        EXPECT_NE(pvPreloads, dlsym(RTLD_DEFAULT, pcName));
    }
    dlclose(pvPreload);
}

// An fd the preload loses from its table gets its requests answered by the
// real file under the test bed: ENOTTY. The preload's table has 50 entries:
// six threads keep at most 48 nodes open at once.
TEST_F(UsbTestBedTest, NodesOpenedInManyThreadsAtOnceStayEmulated)
{
    const int iDevice = plug();
    ASSERT_EQ(iDevice, 0);
    const std::string strNode = m_oBed.deviceNode(iDevice);
    std::atomic<int> iOpenFailures{0};
    std::atomic<int> iLost{0};
    std::vector<std::thread> oThreads;
    // 6 threads with 8 descriptors each make the 48; raising either number could fill the table
    // and fail for another reason than a lost entry.
    for (int iThread = 0; iThread < 6; ++iThread)
    {
        oThreads.emplace_back([&] {
            for (int iRound = 0; iRound < 100; ++iRound)
            {
                int aiFds[8];
                // All 8 are opened before the first is used, so the threads' opens and closes
                // overlap and many entries are live at a time.
                for (int& riFd : aiFds)
                {
                    riFd = ::open(strNode.c_str(), O_RDWR | O_CLOEXEC);
                    if (riFd < 0)
                        ++iOpenFailures;
                }
                for (int iFd : aiFds)
                {
                    // Already counted as a failed open; asking it for its capabilities would count
                    // it as lost too.
                    if (iFd < 0)
                        continue;
                    std::uint32_t ui32Capabilities = 0;
                    // Any failure counts as lost, since the emulated node answers this request
                    // with 0.
                    if (::ioctl(iFd, USBDEVFS_GET_CAPABILITIES, &ui32Capabilities) != 0)
                        ++iLost;
                    ::close(iFd);
                }
            }
        });
    }
    for (std::thread& oThread : oThreads)
        oThread.join();
    EXPECT_EQ(iOpenFailures, 0);
    EXPECT_EQ(iLost, 0);
}

namespace
{

// Counts its end in a counter it shares, which it may outlive.
class CCountedDevice : public CTestDevice
{
public:
    explicit CCountedDevice(std::shared_ptr<std::atomic<int>> a_poGone)
        : m_poGone(std::move(a_poGone))
    {
    }
    // Runs when the last owner lets go, which makes the counter tell whether the bed still holds
    // the handler.
    ~CCountedDevice() override { ++*m_poGone; }

private:
    std::shared_ptr<std::atomic<int>> m_poGone;
};

} // namespace

// umockdev's worker keeps a node's connection, and with it the bed's record
// of the device, for as long as the node is open, and on a loaded machine
// it learns of a close only well after the bed is gone. The bed gives its
// device handlers back when it goes: a handler then goes with the test's
// own objects, before what it refers to (a simulator it answers for), not
// on umockdev's worker in the middle of a later test.
TEST(UsbTestBedEnd, GivesItsDeviceHandlersBackWhileANodeIsStillOpen)
{
    auto poGone = std::make_shared<std::atomic<int>>(0);
    auto poDevice = std::make_shared<CCountedDevice>(poGone);
    // Declared outside the block so that the node stays open beyond the end of the bed.
    int iNode = -1;
    {
        CUsbTestBed oBed;
        ASSERT_TRUE(oBed.isMocked());
        ASSERT_EQ(oBed.addDevice(1, 5, deviceBlob(PRODUCT_ID), E_SPEED_HIGH, poDevice), 0);
        iNode = ::open(oBed.deviceNode(0).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(iNode, 0);
        // Answered once the worker has taken the connection.
        std::uint32_t ui32Capabilities = 0;
        // Without this the bed could end before the worker knew of the connection, and the case of
        // a record kept by an open node would not arise.
        ASSERT_EQ(::ioctl(iNode, USBDEVFS_GET_CAPABILITIES, &ui32Capabilities), 0);
    }
    // Drops the test's own reference. If the bed had kept one, the handler would live on and the
    // count would still be 0.
    poDevice.reset();
    EXPECT_EQ(*poGone, 1);
    ::close(iNode);
}
