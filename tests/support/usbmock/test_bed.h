#ifndef QFT_TESTS_USBMOCK_TEST_BED_H
#define QFT_TESTS_USBMOCK_TEST_BED_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "usbmock/device_handler.h"

namespace NUsbMock
{

enum ESpeed
{
    E_SPEED_LOW,       // 1.5 Mbit/s
    E_SPEED_FULL,      // 12 Mbit/s
    E_SPEED_HIGH,      // 480 Mbit/s
    E_SPEED_SUPER,     // 5 Gbit/s
    E_SPEED_SUPER_PLUS // 10 Gbit/s
};

// Where and how a device is plugged in.
struct CMockDeviceSettings
{
    std::uint8_t m_ui8Bus = 1;
    std::uint8_t m_ui8Address = 2;  // 1..127
    std::uint8_t m_ui8Port = 0;     // port on the bus's root hub; 0 picks a free one
    ESpeed m_eSpeed = E_SPEED_HIGH;
    // Device descriptor followed by every full configuration.
    std::vector<std::uint8_t> m_oDescriptors;
    // Configuration value the device starts in; -1 for the first one,
    // 0 for unconfigured.
    int m_iActiveConfiguration = -1;
    // Kernel drivers bound at plug-in: interface number -> driver name.
    std::map<std::uint8_t, std::string> m_oKernelDrivers;
};

// The tty of a USB serial adapter, as udev describes it; see
// CUsbTestBed::addSerialPort.
struct CSerialPortSettings
{
    // The node is /dev/<name>; QSerialPortInfo::portName gives the name.
    std::string m_strName = "ttyUSB0";
    // udev's ID_VENDOR (spaces written as "_"), which
    // QSerialPortInfo::manufacturer shows.
    std::string m_strManufacturer = "FTDI";
    std::uint16_t m_ui16VendorId = 0x0403;
    std::uint16_t m_ui16ProductId = 0x6001;
    std::string m_strModel = "USB Serial";
};

// A umockdev test bed with USB devices that the real libusb enumerates,
// opens and talks to; the usbdevfs requests of every open device node are
// answered in process by the device's CDeviceHandler.
//
// Rules of use:
//  - The test binary runs with the umockdev preload (see qft_usbmock_test in
//    CMakeLists.txt); without it isMocked() is false and the test should skip.
//  - Create the test bed before anything opens libusb, and exit every libusb
//    context before the test bed goes.
//  - Let scheduled plugs and unplugs finish (waitForScheduled) before a
//    libusb context exits: umockdev 0.17 ends the whole process when a
//    uevent goes out while libusb closes its uevent monitor.
//  - One test bed at a time per process: a second one while the first
//    lives is not mocked.
//  - Handler callbacks must not call the test bed's methods other than
//    through CDeviceHandler::requestReplug / requestUnplug.
//  - The bed shares each device handler only while it lives: once it is
//    gone, it calls no handler again and holds none, even while umockdev's
//    worker still holds on to an open node. What a handler refers to need
//    outlive only the bed and the test's own references to the handler.
//
//     NUsbMock::CUsbTestBed oBed;                      // first of all
//     auto poDevice = std::make_shared<CMyDevice>();   // a CDeviceHandler
//     int iDevice = oBed.addDevice(1, 5, NUsbMock::buildDescriptors(oDescription),
//                                  NUsbMock::E_SPEED_HIGH, poDevice);
//     libusb_init(&poContext);                         // sees bus 1, address 5
//     ...
//     oBed.replugDevice(iDevice, 6);                   // re-enumerates as 1/6
//     libusb_exit(poContext);                          // before oBed goes
class CUsbTestBed
{
public:
    CUsbTestBed();
    CUsbTestBed(const CUsbTestBed&) = delete;
    CUsbTestBed& operator=(const CUsbTestBed&) = delete;
    ~CUsbTestBed();

    // True when the preload redirects the process to this test bed.
    bool isMocked() const;

    // Answers whether the preload is active without a test bed alive:
    // builds a throw-away one when needed. For a test main's skip decision.
    static bool isPreloadActive();

    // Plugs a device in. Returns its id (>= 0), or -1 when the descriptors
    // are malformed, the address is taken on that bus or umockdev refuses.
    int addDevice(const CMockDeviceSettings& a_oSettings, std::shared_ptr<CDeviceHandler> a_poHandler);
    int addDevice(std::uint8_t a_ui8Bus, std::uint8_t a_ui8Address, std::vector<std::uint8_t> a_oDescriptors,
                  ESpeed a_eSpeed, std::shared_ptr<CDeviceHandler> a_poHandler);

    // Unplugs: a "remove" uevent, then the device leaves sysfs; open handles
    // get ENODEV from then on and pending transfers end with "no device".
    bool unplugDevice(int a_iDevice);
    // Plugs an unplugged device in again under a_ui8NewAddress, with
    // a_oNewDescriptors when not empty (kernel drivers of the settings
    // are bound again).
    bool plugDevice(int a_iDevice, std::uint8_t a_ui8NewAddress, std::vector<std::uint8_t> a_oNewDescriptors = {});
    // Both: re-enumeration under a new address.
    bool replugDevice(int a_iDevice, std::uint8_t a_ui8NewAddress, std::vector<std::uint8_t> a_oNewDescriptors = {});

    // Thread-safe forms for use from other threads (CDeviceHandler's
    // requestReplug uses them): run on the test bed's own thread.
    bool scheduleReplug(int a_iDevice, std::uint8_t a_ui8NewAddress, std::uint32_t a_ui32DelayMs,
                        std::uint32_t a_ui32AbsentMs = 0, std::vector<std::uint8_t> a_oNewDescriptors = {});
    bool scheduleUnplug(int a_iDevice, std::uint32_t a_ui32DelayMs);
    // Waits until every scheduled plug and unplug has run; false on time-out.
    bool waitForScheduled(std::uint32_t a_ui32TimeoutMs);

    // Adds the tty of a USB serial adapter below plugged device a_iDevice:
    // it shows in QSerialPortInfo::availablePorts with the settings' ids,
    // and its node is a pty whose ioctls (exclusive open, rates, byte
    // counts) reach the real pty. Returns the pty's master for the test to
    // play the device on (owned by the test bed: do not close it), or -1.
    // The tty stays until the test bed goes.
    int addSerialPort(int a_iDevice, const CSerialPortSettings& a_oPort);

    bool isPlugged(int a_iDevice) const;
    std::uint8_t deviceAddress(int a_iDevice) const;
    std::uint8_t activeConfiguration(int a_iDevice) const;
    // Kernel driver bound to an interface now ("" when none; "usbfs" while
    // a handle has it claimed).
    std::string kernelDriver(int a_iDevice, std::uint8_t a_ui8Interface) const;
    // "/dev/bus/usb/BBB/DDD" while plugged, "" otherwise.
    std::string deviceNode(int a_iDevice) const;

private:
    std::shared_ptr<CBedState> m_poState;
};

} // namespace NUsbMock

#endif
