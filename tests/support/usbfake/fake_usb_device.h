#ifndef QFT_TESTS_USBFAKE_FAKE_USB_DEVICE_H
#define QFT_TESTS_USBFAKE_FAKE_USB_DEVICE_H

// The "hardware" behind the fake tree: a bus of fake devices that outlive
// the tree objects read from them, record everything that is asked of them
// and answer control transfers through a pluggable handler.

#include "usbfake/fake_specs.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qx_usb
{
namespace requests
{
class DeviceRequest;
}
} // namespace qx_usb

namespace usbfake
{

class FakeUnitNode;

// One control transfer as the device saw it.
struct ControlTransfer
{
    uint8_t interfaceNumber = 0;  // of the unit that sent it
    uint8_t alternateSetting = 0; // of the unit that sent it
    uint8_t bmRequestType = 0;
    uint8_t bRequest = 0;
    uint16_t wValue = 0;
    uint16_t wIndex = 0;
    uint16_t wLength = 0;         // as requested
    std::vector<uint8_t> out;     // data stage of a host-to-device request
    std::vector<uint8_t> in;      // bytes returned by a device-to-host request
    int result = 0;
};

// Answers one control transfer: writes at most wLength bytes through
// a_request.data() for a device-to-host request, and returns the number of
// bytes moved or a negative libusb-style error. A result above wLength is
// turned into UsbErrorOverflow.
using ControlHandler = std::function<int(FakeUnitNode& a_unit, qx_usb::requests::DeviceRequest& a_request)>;

// One scripted answer: an error, or the bytes a device-to-host request
// returns (a host-to-device request takes all its bytes).
struct ScriptedReply
{
    int error = 0;
    std::vector<uint8_t> data;
};

// Answers transfers from the script in order; once it runs out, stalls.
ControlHandler scriptedReplies(std::deque<ScriptedReply> a_replies);

class FakeUsbDevice
{
public:
    explicit FakeUsbDevice(DeviceSpec a_spec);

    // The spec with every count and number filled in.
    const DeviceSpec& spec() const
    {
        return m_spec;
    }
    DeviceSpec& spec()
    {
        return m_spec;
    }

    // As a device answers GET_DESCRIPTOR(string): language id 0 gives an
    // empty text without any request (and is not recorded).
    std::string getString(uint16_t a_languageId, uint8_t a_index);
    // As SET_DESCRIPTOR(string): -1 without request for language id 0,
    // else the bytes of the descriptor sent (2 * length + 2), or
    // setStringResult when that is set.
    int setString(uint16_t a_languageId, uint8_t a_index, const std::string& a_text);

    int controlTransfer(FakeUnitNode& a_unit, qx_usb::requests::DeviceRequest& a_request);
    int reset();

    // Pluggable behaviour; results of the plain operations.
    ControlHandler controlHandler;    // none: every transfer stalls
    std::function<int()> resetHandler; // none: resetResult
    int resetResult = 0;
    int claimResult = 0;
    // release() of the unit with that alternate setting; 0 when absent.
    std::map<uint8_t, int> releaseResults;
    int setAltSettingResult = 0;
    int setConfigurationResult = 0;
    std::optional<int> setStringResult;
    // Called when a device object read from this device is destroyed.
    std::function<void()> nodeDestroyed;
    // Hooks for a device model behind the fake (for example a simulator):
    // when set they answer in place of the plain results and the string
    // table. The events are recorded all the same.
    std::function<int(uint8_t a_interfaceNumber, uint8_t a_alternateSetting)> setAltSettingHandler;
    std::function<int(uint8_t a_configurationValue)> setConfigurationHandler;
    std::function<std::string(uint16_t a_languageId, uint8_t a_index)> stringHandler;
    std::function<int(uint16_t a_languageId, uint8_t a_index, const std::string& a_text)> setStringHandler;

    // What was asked of the device.
    std::vector<ControlTransfer> transfers;
    std::vector<std::pair<uint16_t, uint8_t>> stringRequests; // (language id, index)
    // "claim 0", "release 0", "setAltSetting 0 1", "detachKernelDriver 0",
    // "attachKernelDriver 0", "setConfiguration 1", "reset",
    // "setString 20", in call order.
    std::vector<std::string> events;
    // Alternate setting last selected per interface number.
    std::map<uint8_t, uint8_t> activeAltSetting;
    // String table: the descriptors' texts by index, then spec().strings,
    // then what setString wrote.
    std::map<uint8_t, std::string> strings;

private:
    DeviceSpec m_spec;
};

// The devices on the bus, in bus order, and what was asked of the hosts and
// controllers made over it.
class FakeBus
{
public:
    std::shared_ptr<FakeUsbDevice> addDevice(DeviceSpec a_spec);
    // Unplugs the device; tree objects already read keep it alive.
    void removeDevice(const std::shared_ptr<FakeUsbDevice>& a_device);

    std::vector<std::shared_ptr<FakeUsbDevice>> devices;

    int closeResult = 0;
    int openResult = 0;
    bool controllerFails = false;
    // Called before a controller lists the devices, so that a device model
    // can plug devices in or out first.
    std::function<void()> beforeListing;
    int refreshResult = 0;

    // "host 1 close", "host 1 open", "host 1 createHostController",
    // "refresh", "createDevice 0", "~controller", "~host 1", in call order.
    std::vector<std::string> events;
    int nextHostId = 1;
    int hostsAlive = 0;
};

} // namespace usbfake

#endif
