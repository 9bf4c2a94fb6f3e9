/*
 * Plays a USB back end from specs: a host makes a controller, the controller makes device nodes,
 * and these lead through configurations, interfaces and units down to endpoints. Reading a node
 * copies the descriptor from its spec or returns the spec's failure code, and texts are fetched in
 * a later step by the string index just read. Operations such as claim or setConfiguration go to
 * the FakeUsbDevice shared by the nodes of one device, where handlers or preset results decide the
 * outcome. Device and bus keep event lists, so a test can check the order of calls.
 */
#include "usbfake/fake_tree.h"

#include "usb/requests/device_request.h"
#include "usb/usb_error.h"

#include <algorithm>

namespace usbfake
{

using qx_usb::interfaces::UsbConfigurationIf;
using qx_usb::interfaces::UsbDeviceIf;
using qx_usb::interfaces::UsbEndpointIf;
using qx_usb::interfaces::UsbHostControllerIf;
using qx_usb::interfaces::UsbInterfaceClassKey;
using qx_usb::interfaces::UsbInterfaceFabInitDataIf;
using qx_usb::interfaces::UsbInterfaceFabSet;
using qx_usb::interfaces::UsbInterfaceIf;
using qx_usb::interfaces::UsbInterfaceIfFab;
using qx_usb::interfaces::UsbInterfaceUnitIf;

FakeEndpointNode::FakeEndpointNode(std::shared_ptr<FakeUsbDevice> a_device, const EndpointSpec& a_spec)
    : m_device(std::move(a_device)), m_spec(a_spec)
{
}

int FakeEndpointNode::readDescriptor()
{
    // On failure the node's descriptor stays as it was.
    if (m_spec.readResult != 0)
    {
        return m_spec.readResult;
    }
    descriptor = m_spec.descriptor;
    return 0;
}

FakeUnitNode::FakeUnitNode(std::shared_ptr<FakeUsbDevice> a_device, const AltSettingSpec& a_spec)
    : m_device(std::move(a_device)), m_spec(a_spec)
{
}

FakeUnitNode::~FakeUnitNode() = default;

int FakeUnitNode::claim()
{
    // The event is logged before the result is known, so a claim that fails is on record too.
    m_device->events.push_back("claim " + std::to_string(descriptor.bInterfaceNumber));
    return m_device->claimResult;
}

int FakeUnitNode::release()
{
    m_device->events.push_back("release " + std::to_string(descriptor.bInterfaceNumber));
    // Results are looked up by alternate setting, so one setting can fail to release while the
    // others, having no entry, return 0.
    const auto result = m_device->releaseResults.find(descriptor.bAlternateSetting);
    return result == m_device->releaseResults.end() ? 0 : result->second;
}

int FakeUnitNode::detachKernelDriver()
{
    m_device->events.push_back("detachKernelDriver " + std::to_string(descriptor.bInterfaceNumber));
    return 0;
}

int FakeUnitNode::attachKernelDriver()
{
    m_device->events.push_back("attachKernelDriver " + std::to_string(descriptor.bInterfaceNumber));
    return 0;
}

int FakeUnitNode::setAltSetting()
{
    m_device->events.push_back("setAltSetting " + std::to_string(descriptor.bInterfaceNumber) + " " +
                               std::to_string(descriptor.bAlternateSetting));
    // An installed handler takes the place of the preset result. The active setting changes on 0
    // alone, so after a failure the device keeps the one it had.
    const int result = m_device->setAltSettingHandler
                           ? m_device->setAltSettingHandler(descriptor.bInterfaceNumber, descriptor.bAlternateSetting)
                           : m_device->setAltSettingResult;
    if (result == 0)
    {
        m_device->activeAltSetting[descriptor.bInterfaceNumber] = descriptor.bAlternateSetting;
    }
    return result;
}

int FakeUnitNode::controlTransfer(qx_usb::requests::DeviceRequest& a_request)
{
    const int result = m_device->controlTransfer(*this, a_request);
    // A result of 0 or more is the number of bytes moved, and the caller finds it in wLength: a
    // request for 64 bytes answered with 9 leaves 9 there. After an error wLength keeps the
    // requested length.
    if (result >= 0)
    {
        a_request.wLength = static_cast<uint16_t>(result);
    }
    return result;
}

int FakeUnitNode::resetDevice()
{
    return m_device->reset();
}

int FakeUnitNode::readDescriptor()
{
    if (m_spec.readDescriptorResult != 0)
    {
        return m_spec.readDescriptorResult;
    }
    descriptor = m_spec.descriptor;
    // The text is removed so that it has to come through readString; a caller that skips that step
    // sees an empty text.
    descriptor.interfaceText.clear();
    return 0;
}

QSharedPointer<UsbEndpointIf> FakeUnitNode::getEndpoint(uint8_t a_index)
{
    // The limit is the count in the descriptor, so readDescriptor comes first. The second test
    // covers a count above the specs given: with bNumEndpoints 3 and one spec, index 1 gives a
    // null pointer instead of reading past the vector.
    if (a_index >= descriptor.bNumEndpoints || a_index >= m_spec.endpoints.size() ||
        m_spec.endpoints[a_index].missing)
    {
        return QSharedPointer<UsbEndpointIf>();
    }
    return QSharedPointer<UsbEndpointIf>(new FakeEndpointNode(m_device, m_spec.endpoints[a_index]));
}

int FakeUnitNode::readString(uint16_t a_languageId)
{
    // The text is filled in even when the preset result reports a failure.
    descriptor.interfaceText = m_device->getString(a_languageId, descriptor.iInterface);
    return m_spec.readStringResult;
}

FakeInterfaceNode::FakeInterfaceNode(std::shared_ptr<FakeUsbDevice> a_device, const InterfaceSpec& a_spec)
    : m_device(std::move(a_device)), m_spec(a_spec)
{
}

QSharedPointer<UsbInterfaceUnitIf> FakeInterfaceNode::createUnit(uint8_t a_alternateSetting)
{
    if (a_alternateSetting >= m_spec.altSettings.size())
    {
        return QSharedPointer<UsbInterfaceUnitIf>();
    }
    // makeUnit is virtual, so a typed interface such as FakeDfuInterfaceNode supplies its own unit
    // class while the range check stays here.
    return makeUnit(m_spec.altSettings[a_alternateSetting]);
}

int FakeInterfaceNode::readClassDescriptors(uint16_t a_languageId)
{
    (void)a_languageId;
    return m_spec.classDescriptorsResult;
}

QSharedPointer<UsbInterfaceUnitIf> FakeInterfaceNode::makeUnit(const AltSettingSpec& a_spec)
{
    return QSharedPointer<UsbInterfaceUnitIf>(new FakeUnitNode(m_device, a_spec));
}

FakeInterfaceFab::FakeInterfaceFab(const UsbInterfaceClassKey& a_key) : UsbInterfaceIfFab(a_key)
{
}

QSharedPointer<UsbInterfaceIf> FakeInterfaceFab::create(UsbInterfaceFabInitDataIf* a_initData)
{
    // The cast gives null both for a null argument and for init data of another kind; the answer
    // is then a null interface.
    const auto* initData = dynamic_cast<const FakeInterfaceInitData*>(a_initData);
    if (initData == nullptr)
    {
        return QSharedPointer<UsbInterfaceIf>();
    }
    // Derived factories replace makeInterface and keep this check of the init data.
    return makeInterface(*initData);
}

QSharedPointer<UsbInterfaceIf> FakeInterfaceFab::makeInterface(const FakeInterfaceInitData& a_initData)
{
    return QSharedPointer<UsbInterfaceIf>(new FakeInterfaceNode(a_initData.device, a_initData.spec));
}

FakeConfigurationNode::FakeConfigurationNode(std::shared_ptr<FakeUsbDevice> a_device, const ConfigurationSpec& a_spec,
                                             UsbInterfaceFabSet* a_fabSet)
    : UsbConfigurationIf(a_fabSet), m_device(std::move(a_device)), m_spec(a_spec)
{
}

int FakeConfigurationNode::setConfiguration()
{
    // Logged ahead of the handler and the preset result, so refused attempts appear as well.
    m_device->events.push_back("setConfiguration " + std::to_string(descriptor.bConfigurationValue));
    if (m_device->setConfigurationHandler)
    {
        return m_device->setConfigurationHandler(descriptor.bConfigurationValue);
    }
    return m_device->setConfigurationResult;
}

int FakeConfigurationNode::readDescriptor()
{
    if (m_spec.readDescriptorResult != 0)
    {
        return m_spec.readDescriptorResult;
    }
    descriptor = m_spec.descriptor;
    descriptor.configurationText.clear();
    return 0;
}

int FakeConfigurationNode::readString(uint16_t a_languageId)
{
    descriptor.configurationText = m_device->getString(a_languageId, descriptor.iConfiguration);
    return m_spec.readStringResult;
}

QSharedPointer<UsbInterfaceIf> FakeConfigurationNode::createInterface(uint8_t a_index)
{
    // The descriptor must have been read, as its bNumInterfaces is a limit here beside the number
    // of specs. Without a factory set no interface can be made.
    if (a_index >= descriptor.bNumInterfaces || a_index >= m_spec.interfaces.size() || fabSet == nullptr)
    {
        return QSharedPointer<UsbInterfaceIf>();
    }
    const InterfaceSpec& spec = m_spec.interfaces[a_index];
    if (spec.createFails)
    {
        return QSharedPointer<UsbInterfaceIf>();
    }
    UsbInterfaceClassKey key;
    // The first alternate setting decides the class of the whole interface; one without settings
    // keeps the default key.
    if (!spec.altSettings.empty())
    {
        key = UsbInterfaceClassKey(spec.altSettings.front().descriptor.bInterfaceClass,
                                   spec.altSettings.front().descriptor.bInterfaceSubClass);
    }
    // The set is searched with a factory object, so a temporary one carries the key. It makes
    // nothing itself and goes away at the end of the method.
    const QSharedPointer<UsbInterfaceIfFab> probe(new FakeInterfaceFab(key));
    const QSharedPointer<UsbInterfaceIfFab> fab = fabSet->find(probe);
    if (fab.isNull())
    {
        return QSharedPointer<UsbInterfaceIf>();
    }
    // The init data lives on the stack and ends with this call, so a factory must not keep its
    // address.
    FakeInterfaceInitData initData(m_device, spec);
    return fab->create(&initData);
}

// The bus address is read through m_device because a_device has already been moved from. This
// relies on m_device being declared before m_busAddress, as members are initialised in declaration
// order.
FakeDeviceNode::FakeDeviceNode(std::shared_ptr<FakeUsbDevice> a_device, UsbInterfaceFabSet* a_fabSet)
    : UsbDeviceIf(a_fabSet), m_device(std::move(a_device)), m_busAddress(m_device->spec().busAddress)
{
}

FakeDeviceNode::~FakeDeviceNode()
{
    // The callback runs in the destructor body, while m_device still holds the device. Having one
    // is optional.
    if (m_device->nodeDestroyed)
    {
        m_device->nodeDestroyed();
    }
}

int FakeDeviceNode::reset()
{
    return m_device->reset();
}

uint8_t FakeDeviceNode::getBusAddress() const
{
    return m_busAddress;
}

std::string FakeDeviceNode::getStringDescriptor(uint16_t a_languageId, uint8_t a_index)
{
    return m_device->getString(a_languageId, a_index);
}

int FakeDeviceNode::setStringDescriptor(uint16_t a_languageId, uint8_t a_index, const std::string& a_text)
{
    return m_device->setString(a_languageId, a_index, a_text);
}

int FakeDeviceNode::readDeviceDescriptor()
{
    const DeviceSpec& spec = m_device->spec();
    if (spec.readDeviceDescriptorResult != 0)
    {
        return spec.readDeviceDescriptorResult;
    }
    // Copies the numbers and string indices; the three texts are emptied because readStrings
    // fetches them for a given language.
    deviceDescriptor = spec.descriptor;
    deviceDescriptor.manufacturerText.clear();
    deviceDescriptor.productText.clear();
    deviceDescriptor.serialNumberText.clear();
    return 0;
}

int FakeDeviceNode::getLanguageIds()
{
    const DeviceSpec& spec = m_device->spec();
    // The ids are added to those already in the node and are there even when the preset result is
    // a failure.
    languageIds.values.insert(spec.languageIds.begin(), spec.languageIds.end());
    return spec.getLanguageIdsResult;
}

int FakeDeviceNode::readStrings(uint16_t a_languageId)
{
    // Uses the indices that readDeviceDescriptor stored, so that call has to come first.
    deviceDescriptor.manufacturerText = m_device->getString(a_languageId, deviceDescriptor.iManufacturer);
    deviceDescriptor.productText = m_device->getString(a_languageId, deviceDescriptor.iProduct);
    deviceDescriptor.serialNumberText = m_device->getString(a_languageId, deviceDescriptor.iSerialNumber);
    return m_device->spec().readStringsResult;
}

QSharedPointer<UsbConfigurationIf> FakeDeviceNode::createConfiguration(uint8_t a_index)
{
    const DeviceSpec& spec = m_device->spec();
    if (a_index >= spec.configurations.size() || spec.configurations[a_index].createFails)
    {
        return QSharedPointer<UsbConfigurationIf>();
    }
    // The factory set is handed down because createInterface of the configuration looks up its
    // factory there.
    return QSharedPointer<UsbConfigurationIf>(new FakeConfigurationNode(m_device, spec.configurations[a_index], fabSet));
}

// The device list is taken through m_bus, since a_bus is empty after the move; m_bus therefore has
// to be declared before m_devices.
FakeHostController::FakeHostController(std::shared_ptr<FakeBus> a_bus, UsbInterfaceFabSet* a_fabSet)
    : m_bus(std::move(a_bus)), m_fabSet(a_fabSet), m_devices(m_bus->devices)
{
}

FakeHostController::~FakeHostController()
{
    m_bus->events.push_back("~controller");
}

int FakeHostController::refresh()
{
    m_bus->events.push_back("refresh");
    return m_bus->refreshResult;
}

uint16_t FakeHostController::deviceCount()
{
    // Capped because the cast alone would turn 65536 devices into a count of 0.
    return static_cast<uint16_t>(std::min<size_t>(m_devices.size(), 0xFFFF));
}

UsbDeviceIf* FakeHostController::createDevice(uint16_t a_index)
{
    m_bus->events.push_back("createDevice " + std::to_string(a_index));
    // An index out of range and a device that cannot be opened look the same to the caller: both
    // give null, after the event is logged.
    if (a_index >= m_devices.size() || m_devices[a_index]->spec().openFails)
    {
        return nullptr;
    }
    return new FakeDeviceNode(m_devices[a_index], m_fabSet);
}

// The id taken from the bus marks this host's events, which keeps several hosts on one bus apart
// in the log. hostsAlive goes up here and down in the destructor, so leftover hosts show as a
// count above 0.
FakeHost::FakeHost(UsbInterfaceFabSet* a_fabSet, std::shared_ptr<FakeBus> a_bus)
    : UsbHostIf(a_fabSet), m_bus(std::move(a_bus)), m_id(m_bus->nextHostId++)
{
    ++m_bus->hostsAlive;
}

FakeHost::~FakeHost()
{
    // The controller goes first, as in a back end whose device list needs
    // the library state the host holds.
    controller.reset();
    m_bus->events.push_back("~host " + std::to_string(m_id));
    --m_bus->hostsAlive;
}

int FakeHost::close()
{
    m_bus->events.push_back("host " + std::to_string(m_id) + " close");
    return m_bus->closeResult;
}

UsbHostControllerIf* FakeHost::createHostController()
{
    m_bus->events.push_back("host " + std::to_string(m_id) + " createHostController");
    // A preset failure returns before the hook runs, so such a listing leaves the bus devices
    // untouched.
    if (m_bus->controllerFails)
    {
        return nullptr;
    }
    // The hook may add or remove devices, as FakeDfuSimBridge::sync does. It must run before the
    // controller is built, because the constructor takes the device list from the bus.
    if (m_bus->beforeListing)
    {
        m_bus->beforeListing();
    }
    return new FakeHostController(m_bus, fabSet);
}

int FakeHost::open(qx_usb::UsbFilter& a_filter)
{
    (void)a_filter;
    // The filter has no effect here; the result comes from the bus alone.
    m_bus->events.push_back("host " + std::to_string(m_id) + " open");
    return m_bus->openResult;
}

std::unique_ptr<UsbInterfaceFabSet> makeFabSet()
{
    // The factory with the default key becomes the set's default, made by the same class that
    // createInterface uses for its search key.
    return std::make_unique<UsbInterfaceFabSet>(QSharedPointer<UsbInterfaceIfFab>(new FakeInterfaceFab()));
}

} // namespace usbfake
