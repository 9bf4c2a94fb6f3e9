/*
 * Turns raw USB descriptor bytes into a DeviceSpec and ties the resulting fake device to a DFU
 * simulator. Before a bus listing, sync() lets the simulator advance, compares its connection
 * number with the stored one and swaps the fake device when they differ. plugIn() parses the
 * simulator's descriptors, adds the device to the bus and installs handlers that pass its
 * operations on to the simulator. The handlers hold the simulator's address and the connection
 * number of their own plug-in, so they do not need the bridge, but they do need the simulator
 * alive.
 */
#include "usbfake/fake_dfusim.h"

#include "usb/requests/device_request.h"

#include <algorithm>

namespace usbfake
{

namespace
{

constexpr uint8_t DescriptorDevice = 1;
constexpr uint8_t DescriptorConfiguration = 2;
constexpr uint8_t DescriptorInterface = 4;
constexpr uint8_t DescriptorEndpoint = 5;
constexpr uint8_t RequestGetDescriptor = 6;
constexpr uint8_t RequestSetDescriptor = 7;
constexpr uint8_t RequestSetConfiguration = 9;
constexpr uint8_t RequestSetInterface = 11;
constexpr uint16_t StringBufferLength = 100;

// USB sends 16-bit fields low byte first: the bytes 0x00 0x04 give 0x0400, that is 1024.
uint16_t le16(const uint8_t* a_bytes)
{
    return static_cast<uint16_t>(a_bytes[0] | (a_bytes[1] << 8));
}

// One configuration: its descriptor and everything up to wTotalLength.
ConfigurationSpec parseConfiguration(const uint8_t* a_bytes, size_t a_length)
{
    ConfigurationSpec configuration;
    // The fixed offsets up to 8 need at least 9 bytes, which specFromDescriptors checks before the
    // call.
    configuration.descriptor.wTotalLength = le16(a_bytes + 2);
    configuration.descriptor.bConfigurationValue = a_bytes[5];
    configuration.descriptor.iConfiguration = a_bytes[6];
    configuration.descriptor.bmAttributes = a_bytes[7];
    configuration.descriptor.bMaxPower = a_bytes[8];

    InterfaceSpec* interface = nullptr;
    AltSettingSpec* alt = nullptr;
    // The walk starts behind the configuration descriptor, at the length that descriptor states
    // for itself, and then steps from one length byte to the next.
    size_t position = a_bytes[0];
    while (position + 2 <= a_length)
    {
        const uint8_t length = a_bytes[position];
        const uint8_t type = a_bytes[position + 1];
        // A length of 0 would keep the loop at the same position for good, and 1 leaves no room
        // for the type byte. A descriptor running past the end stops the walk; what was read
        // before it is kept.
        if (length < 2 || position + length > a_length)
        {
            break;
        }
        const uint8_t* d = a_bytes + position;
        if (type == DescriptorInterface && length >= 9)
        {
            // Alternate settings of one interface come as separate interface descriptors with the
            // same number, so a known number gets a further setting instead of a second interface.
            // Two descriptors with number 0 and one with number 1 give two interfaces, the first
            // with two settings.
            const uint8_t number = d[2];
            auto found = std::find_if(configuration.interfaces.begin(), configuration.interfaces.end(),
                                      [number](const InterfaceSpec& a_spec) { return a_spec.interfaceNumber == number; });
            if (found == configuration.interfaces.end())
            {
                configuration.interfaces.emplace_back();
                configuration.interfaces.back().interfaceNumber = number;
                found = configuration.interfaces.end() - 1;
            }
            // Both pointers are set again after their vectors have grown, because growth can move
            // the elements and leave earlier pointers dangling.
            interface = &*found;
            interface->altSettings.push_back(altSetting(d[5], d[6], d[7], d[8]));
            alt = &interface->altSettings.back();
            alt->numEndpoints = d[4];
        }
        else if (type == DescriptorEndpoint && length >= 7 && alt != nullptr)
        {
            alt->endpoints.push_back(endpoint(d[2], d[3], le16(d + 4)));
            alt->endpoints.back().descriptor.bInterval = d[6];
        }
        else if (interface != nullptr && type != DescriptorConfiguration && type != DescriptorDevice)
        {
            // Class-specific descriptors belong to the interface they
            // follow (libusb keeps them in its extra bytes).
            interface->classDescriptors.insert(interface->classDescriptors.end(), d, d + length);
        }
        position += length;
    }
    return configuration;
}

} // namespace

DeviceSpec specFromDescriptors(const std::vector<uint8_t>& a_descriptors)
{
    DeviceSpec spec;
    const uint8_t* bytes = a_descriptors.data();
    const size_t size = a_descriptors.size();
    // Bytes up to offset 17 are read below, so shorter input, or input that starts with another
    // descriptor type, gives a default DeviceSpec without configurations.
    if (size < 18 || bytes[0] < 18 || bytes[1] != DescriptorDevice)
    {
        return spec;
    }
    qx_usb::descriptors::DeviceDescriptor& device = spec.descriptor;
    device.bcdUSB = le16(bytes + 2);
    device.bDeviceClass = bytes[4];
    device.bDeviceSubClass = bytes[5];
    device.bDeviceProtocol = bytes[6];
    device.bMaxPacketSize0 = bytes[7];
    device.idVendor = le16(bytes + 8);
    device.idProduct = le16(bytes + 10);
    device.bcdDevice = le16(bytes + 12);
    device.iManufacturer = bytes[14];
    device.iProduct = bytes[15];
    device.iSerialNumber = bytes[16];

    size_t position = bytes[0];
    for (uint8_t index = 0; index < bytes[17]; ++index)
    {
        if (position + 9 > size || bytes[position + 1] != DescriptorConfiguration)
        {
            break;
        }
        // The stated wTotalLength is cut to the bytes left: with 45 bytes in all, position 18 and
        // a stated 32, 27 are parsed. Below 9 there is no whole configuration descriptor, and 0
        // would not move the position.
        const size_t total = std::min<size_t>(le16(bytes + position + 2), size - position);
        if (total < 9)
        {
            break;
        }
        spec.configurations.push_back(parseConfiguration(bytes + position, total));
        position += total;
    }
    return spec;
}

FakeDfuSimBridge::FakeDfuSimBridge(std::shared_ptr<FakeBus> a_bus, NDfuSim::CDfuSimDevice& a_sim)
    : m_bus(std::move(a_bus)), m_sim(a_sim)
{
    // The hook captures this, so the destructor has to clear it. The direct call after it makes a
    // present simulator visible at once, without waiting for a listing.
    m_bus->beforeListing = [this]() { sync(); };
    sync();
}

FakeDfuSimBridge::~FakeDfuSimBridge()
{
    m_bus->beforeListing = nullptr;
}

void FakeDfuSimBridge::sync()
{
    m_sim.update();
    const bool present = m_sim.isPresent();
    // A restart between two calls leaves the simulator present both times; just the connection
    // number tells. Both blocks can then run in one call, the old device leaving before the new
    // one comes.
    if (m_current && (!present || m_sim.connection() != m_connection))
    {
        m_bus->removeDevice(m_current);
        m_current.reset();
    }
    if (present && !m_current)
    {
        m_current = plugIn();
    }
}

std::shared_ptr<FakeUsbDevice> FakeDfuSimBridge::plugIn()
{
    m_connection = m_sim.connection();
    DeviceSpec spec = specFromDescriptors(m_sim.descriptors());
    spec.busAddress = m_sim.busAddress();
    const std::vector<uint8_t> languages = m_sim.stringDescriptor(0, 0);
    // String descriptor 0 lists the language ids behind its length and type bytes. 04 03 07 04
    // gives one pass at position 2 and the id 0x0407; an empty answer fails the size test before
    // languages[0] is read.
    for (size_t position = 2; position + 1 < languages.size() && position + 1 < languages[0]; position += 2)
    {
        spec.languageIds.insert(le16(languages.data() + position));
    }
    std::shared_ptr<FakeUsbDevice> device = m_bus->addDevice(spec);

    NDfuSim::CDfuSimDevice* sim = &m_sim;
    // Copied for the lambdas: m_connection changes with the next plug-in, while the handlers of
    // this device must go on naming their own connection.
    const uint32_t connection = m_connection;
    const auto transfer = [sim, connection](uint8_t a_requestType, uint8_t a_request, uint16_t a_value,
                                            uint16_t a_index, uint8_t* a_data, uint16_t a_length) {
        NDfuSim::CControlSetup setup;
        setup.m_ui8RequestType = a_requestType;
        setup.m_ui8Request = a_request;
        setup.m_ui16Value = a_value;
        setup.m_ui16Index = a_index;
        setup.m_ui16Length = a_length;
        NDfuSim::CSelection selection;
        selection.m_ui32Connection = connection;
        return sim->controlTransfer(setup, a_data, selection);
    };

    device->controlHandler = [transfer](FakeUnitNode&, qx_usb::requests::DeviceRequest& a_request) {
        return transfer(a_request.bmRequestType, a_request.bRequest, a_request.wValue, a_request.wIndex,
                        a_request.data(), a_request.wLength);
    };
    device->setAltSettingHandler = [transfer](uint8_t a_interface, uint8_t a_alternateSetting) {
        const int result = transfer(0x01, RequestSetInterface, a_alternateSetting, a_interface, nullptr, 0);
        // Results above 0 become 0, since FakeUnitNode::setAltSetting records the new setting just
        // for a result of exactly 0.
        return result < 0 ? result : 0;
    };
    device->setConfigurationHandler = [transfer](uint8_t a_value) {
        const int result = transfer(0x00, RequestSetConfiguration, a_value, 0, nullptr, 0);
        return result < 0 ? result : 0;
    };
    device->resetHandler = [sim, connection]() { return sim->usbReset(connection); };
    // As the USB library reads a string: the low byte of each unit.
    device->stringHandler = [transfer](uint16_t a_languageId, uint8_t a_index) {
        // The 100 bytes hold the two header bytes and 49 characters of two bytes, which is where
        // the limit of 49 in the loop fits.
        std::vector<uint8_t> buffer(StringBufferLength, 0);
        const int received = transfer(0x80, RequestGetDescriptor, static_cast<uint16_t>(0x0300 | a_index),
                                      a_languageId, buffer.data(), StringBufferLength);
        std::string text;
        if (received <= 0 || buffer[0] <= 2)
        {
            return text;
        }
        // Both the stated length and the received count bound the loop, so a short transfer yields
        // no characters from the zero-filled rest. 06 03 41 00 42 00 gives "AB".
        for (int position = 2; position < buffer[0] && position < received && text.size() < 49; position += 2)
        {
            text.push_back(static_cast<char>(buffer[position]));
        }
        return text;
    };
    // The byte form the USB library sends: 0x00 before each character.
    device->setStringHandler = [transfer](uint16_t a_languageId, uint8_t a_index, const std::string& a_text) {
        std::vector<uint8_t> buffer;
        // The length covers two bytes for each character and the two header bytes: "AB" gives 2 *
        // 2 + 2 = 6, the same number that goes out as wLength.
        buffer.push_back(static_cast<uint8_t>(2 * a_text.size() + 2));
        buffer.push_back(0x02);
        for (const char character : a_text)
        {
            buffer.push_back(0x00);
            buffer.push_back(static_cast<uint8_t>(character));
        }
        return transfer(0x00, RequestSetDescriptor, static_cast<uint16_t>(0x0300 | a_index), a_languageId,
                        buffer.data(), static_cast<uint16_t>(buffer.size()));
    };
    return device;
}

} // namespace usbfake
