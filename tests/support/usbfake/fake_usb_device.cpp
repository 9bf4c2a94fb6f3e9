/*
 * Keeps what a fake device knows and answers in its place when tree nodes ask. The constructor
 * completes the spec's counts and numbers, then gathers the texts into one string table, which
 * getString reads and setString changes. Each operation uses a test's handler if one is set and
 * otherwise a plain result. Strings, transfers and resets are also logged, so a test can check
 * afterwards what was asked.
 */
#include "usbfake/fake_usb_device.h"

#include "usbfake/fake_tree.h"
#include "usb/requests/device_request.h"
#include "usb/usb_error.h"

#include <algorithm>
#include <cstring>

namespace usbfake
{

namespace
{

// Derives counts and numbers from the sizes and positions of the lists. A value given explicitly
// in the spec wins, so a test can make a device report a count that differs from what it holds.
void normalise(DeviceSpec& a_spec)
{
    a_spec.descriptor.bNumConfigurations =
        a_spec.numConfigurations.value_or(static_cast<uint8_t>(a_spec.configurations.size()));
    for (ConfigurationSpec& configuration : a_spec.configurations)
    {
        configuration.descriptor.bNumInterfaces =
            configuration.numInterfaces.value_or(static_cast<uint8_t>(configuration.interfaces.size()));
        for (size_t interfaceIndex = 0; interfaceIndex < configuration.interfaces.size(); ++interfaceIndex)
        {
            InterfaceSpec& interface = configuration.interfaces[interfaceIndex];
            const uint8_t number = interface.interfaceNumber.value_or(static_cast<uint8_t>(interfaceIndex));
            for (size_t altIndex = 0; altIndex < interface.altSettings.size(); ++altIndex)
            {
                AltSettingSpec& alt = interface.altSettings[altIndex];
                alt.descriptor.bInterfaceNumber = number;
                // Always the position in the list: the second entry of altSettings is alternate
                // setting 1. Unlike the interface number, it cannot be overridden.
                alt.descriptor.bAlternateSetting = static_cast<uint8_t>(altIndex);
                alt.descriptor.bNumEndpoints = alt.numEndpoints.value_or(static_cast<uint8_t>(alt.endpoints.size()));
            }
        }
    }
}

// Index 0 means "no string" in a USB descriptor, so it gets no entry. emplace leaves an existing
// entry alone: the first text given for an index stays.
void addString(std::map<uint8_t, std::string>& a_strings, uint8_t a_index, const std::string& a_text)
{
    if (a_index != 0)
    {
        a_strings.emplace(a_index, a_text);
    }
}

} // namespace

ControlHandler scriptedReplies(std::deque<ScriptedReply> a_replies)
{
    // Copies of a std::function copy its captures. Holding the queue by shared pointer makes all
    // copies of the handler use up one script instead of each replaying its own.
    auto replies = std::make_shared<std::deque<ScriptedReply>>(std::move(a_replies));
    return [replies](FakeUnitNode&, qx_usb::requests::DeviceRequest& a_request) -> int {
        if (replies->empty())
        {
            return qx_usb::UsbErrorPipe;
        }
        // Copied, because pop_front destroys the element.
        const ScriptedReply reply = replies->front();
        replies->pop_front();
        if (reply.error < 0)
        {
            return reply.error;
        }
        if ((a_request.bmRequestType & 0x80) == 0)
        {
            return a_request.wLength;
        }
        // Six scripted bytes for a wLength of 4 give 4; two scripted bytes give a short answer of
        // 2.
        const size_t count = std::min<size_t>(reply.data.size(), a_request.wLength);
        if (count > 0)
        {
            std::memcpy(a_request.data(), reply.data.data(), count);
        }
        return static_cast<int>(count);
    };
}

FakeUsbDevice::FakeUsbDevice(DeviceSpec a_spec) : m_spec(std::move(a_spec))
{
    normalise(m_spec);
    // Entered before the descriptor texts, which addString cannot put over them, so spec strings
    // take precedence.
    for (const auto& entry : m_spec.strings)
    {
        strings[entry.first] = entry.second;
    }
    const qx_usb::descriptors::DeviceDescriptor& descriptor = m_spec.descriptor;
    addString(strings, descriptor.iManufacturer, descriptor.manufacturerText);
    addString(strings, descriptor.iProduct, descriptor.productText);
    addString(strings, descriptor.iSerialNumber, descriptor.serialNumberText);
    for (const ConfigurationSpec& configuration : m_spec.configurations)
    {
        addString(strings, configuration.descriptor.iConfiguration, configuration.descriptor.configurationText);
        for (const InterfaceSpec& interface : configuration.interfaces)
        {
            for (const AltSettingSpec& alt : interface.altSettings)
            {
                addString(strings, alt.descriptor.iInterface, alt.descriptor.interfaceText);
            }
        }
    }
}

std::string FakeUsbDevice::getString(uint16_t a_languageId, uint8_t a_index)
{
    if (a_languageId == 0)
    {
        return std::string();
    }
    // Logged before the handler or table is consulted, so requests for unknown strings show up
    // too.
    stringRequests.emplace_back(a_languageId, a_index);
    if (stringHandler)
    {
        return stringHandler(a_languageId, a_index);
    }
    const auto found = strings.find(a_index);
    return found == strings.end() ? std::string() : found->second;
}

int FakeUsbDevice::setString(uint16_t a_languageId, uint8_t a_index, const std::string& a_text)
{
    if (a_languageId == 0)
    {
        return -1;
    }
    events.push_back("setString " + std::to_string(a_index));
    if (setStringHandler)
    {
        return setStringHandler(a_languageId, a_index, a_text);
    }
    // A fixed result stands for the whole operation: the string table stays as it was, even if the
    // result is positive.
    if (setStringResult)
    {
        return *setStringResult;
    }
    strings[a_index] = a_text;
    // Two header bytes plus one UTF-16 unit per char: "abc" gives 8.
    return static_cast<int>(2 * a_text.size() + 2);
}

int FakeUsbDevice::controlTransfer(FakeUnitNode& a_unit, qx_usb::requests::DeviceRequest& a_request)
{
    // The request fields and outgoing data are copied before the handler runs, so the log shows
    // what was sent even if the handler changes the request.
    ControlTransfer transfer;
    transfer.interfaceNumber = a_unit.descriptor.bInterfaceNumber;
    transfer.alternateSetting = a_unit.descriptor.bAlternateSetting;
    transfer.bmRequestType = a_request.bmRequestType;
    transfer.bRequest = a_request.bRequest;
    transfer.wValue = a_request.wValue;
    transfer.wIndex = a_request.wIndex;
    transfer.wLength = a_request.wLength;
    const bool deviceToHost = (a_request.bmRequestType & 0x80) != 0;
    if (!deviceToHost && a_request.data() != nullptr)
    {
        transfer.out.assign(a_request.data(), a_request.data() + a_request.wLength);
    }

    int result = controlHandler ? controlHandler(a_unit, a_request) : qx_usb::UsbErrorPipe;
    // A handler that returns 10 for a wLength of 8 ends as an overflow error, and no incoming
    // bytes are logged.
    if (result > a_request.wLength)
    {
        result = qx_usb::UsbErrorOverflow;
    }
    if (result > 0 && deviceToHost && a_request.data() != nullptr)
    {
        transfer.in.assign(a_request.data(), a_request.data() + result);
    }
    transfer.result = result;
    // Appended only after the handler has returned, so a handler that looks at transfers sees just
    // the earlier ones.
    transfers.push_back(transfer);
    return result;
}

int FakeUsbDevice::reset()
{
    events.push_back("reset");
    return resetHandler ? resetHandler() : resetResult;
}

std::shared_ptr<FakeUsbDevice> FakeBus::addDevice(DeviceSpec a_spec)
{
    auto device = std::make_shared<FakeUsbDevice>(std::move(a_spec));
    devices.push_back(device);
    return device;
}

// Compares pointers, not specs, so an identical twin stays plugged in. A device that is not on the
// bus changes nothing.
void FakeBus::removeDevice(const std::shared_ptr<FakeUsbDevice>& a_device)
{
    devices.erase(std::remove(devices.begin(), devices.end(), a_device), devices.end());
}

} // namespace usbfake
