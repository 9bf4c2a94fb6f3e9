#ifndef QFT_TESTS_USBFAKE_FAKE_TREE_H
#define QFT_TESTS_USBFAKE_FAKE_TREE_H

// The abstract USB tree implemented over a FakeBus. A scan with a FakeHost
// reads the fake devices through the real tree readers; every node holds
// its FakeUsbDevice, so transfers and events reach the same "hardware"
// whatever tree they came from.
//
// Typed interfaces (for example DFU) plug in through their own factory:
// derive from FakeInterfaceFab (with the typed key) and override
// makeInterface; derive the interface from the typed face and
// FakeInterfaceNode, override makeUnit, and override readClassDescriptors
// (FakeInterfaceNode overrides it too, so the final one must be chosen);
// derive the unit from the typed face and FakeUnitNode. Control transfers
// of every unit go to FakeUsbDevice::controlHandler, which sees the unit
// (interface number, alternate setting) and the request.

#include "usbfake/fake_specs.h"
#include "usbfake/fake_usb_device.h"

#include "usb/interfaces/usb_configuration_if.h"
#include "usb/interfaces/usb_device_if.h"
#include "usb/interfaces/usb_endpoint_if.h"
#include "usb/interfaces/usb_host_controller_if.h"
#include "usb/interfaces/usb_host_if.h"
#include "usb/interfaces/usb_interface_fab.h"
#include "usb/interfaces/usb_interface_if.h"
#include "usb/interfaces/usb_interface_unit_if.h"

#include <QSharedPointer>

#include <memory>
#include <vector>

namespace usbfake
{

class FakeEndpointNode : public qx_usb::interfaces::UsbEndpointIf
{
public:
    FakeEndpointNode(std::shared_ptr<FakeUsbDevice> a_device, const EndpointSpec& a_spec);
    int readDescriptor() override;

private:
    std::shared_ptr<FakeUsbDevice> m_device;
    EndpointSpec m_spec;
};

class FakeUnitNode : public virtual qx_usb::interfaces::UsbInterfaceUnitIf
{
public:
    FakeUnitNode(std::shared_ptr<FakeUsbDevice> a_device, const AltSettingSpec& a_spec);
    ~FakeUnitNode() override;

    int claim() override;
    int release() override;
    int detachKernelDriver() override;
    int attachKernelDriver() override;
    int setAltSetting() override;
    int controlTransfer(qx_usb::requests::DeviceRequest& a_request) override;
    int resetDevice() override;
    int readDescriptor() override;
    QSharedPointer<qx_usb::interfaces::UsbEndpointIf> getEndpoint(uint8_t a_index) override;
    int readString(uint16_t a_languageId) override;

    const std::shared_ptr<FakeUsbDevice>& fakeDevice() const
    {
        return m_device;
    }
    const AltSettingSpec& altSettingSpec() const
    {
        return m_spec;
    }

private:
    std::shared_ptr<FakeUsbDevice> m_device;
    AltSettingSpec m_spec;
};

class FakeInterfaceNode : public virtual qx_usb::interfaces::UsbInterfaceIf
{
public:
    FakeInterfaceNode(std::shared_ptr<FakeUsbDevice> a_device, const InterfaceSpec& a_spec);

    QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> createUnit(uint8_t a_alternateSetting) override;
    int readClassDescriptors(uint16_t a_languageId) override;

    const std::shared_ptr<FakeUsbDevice>& fakeDevice() const
    {
        return m_device;
    }
    const InterfaceSpec& interfaceSpec() const
    {
        return m_spec;
    }

protected:
    // Makes the unit of one alternate setting; typed fakes make typed units.
    virtual QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> makeUnit(const AltSettingSpec& a_spec);

private:
    std::shared_ptr<FakeUsbDevice> m_device;
    InterfaceSpec m_spec;
};

// What FakeConfigurationNode::createInterface hands the factories.
class FakeInterfaceInitData : public qx_usb::interfaces::UsbInterfaceFabInitDataIf
{
public:
    FakeInterfaceInitData(std::shared_ptr<FakeUsbDevice> a_device, const InterfaceSpec& a_spec)
        : device(std::move(a_device)), spec(a_spec)
    {
    }

    std::shared_ptr<FakeUsbDevice> device;
    const InterfaceSpec& spec;
};

// Makes FakeInterfaceNode objects; gives none for init data that is not
// FakeInterfaceInitData.
class FakeInterfaceFab : public qx_usb::interfaces::UsbInterfaceIfFab
{
public:
    explicit FakeInterfaceFab(const qx_usb::interfaces::UsbInterfaceClassKey& a_key =
                                  qx_usb::interfaces::UsbInterfaceClassKey());

    QSharedPointer<qx_usb::interfaces::UsbInterfaceIf> create(
        qx_usb::interfaces::UsbInterfaceFabInitDataIf* a_initData) override;

protected:
    virtual QSharedPointer<qx_usb::interfaces::UsbInterfaceIf> makeInterface(const FakeInterfaceInitData& a_initData);
};

class FakeConfigurationNode : public qx_usb::interfaces::UsbConfigurationIf
{
public:
    FakeConfigurationNode(std::shared_ptr<FakeUsbDevice> a_device, const ConfigurationSpec& a_spec,
                          qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet);

    int setConfiguration() override;
    int readDescriptor() override;
    int readString(uint16_t a_languageId) override;
    QSharedPointer<qx_usb::interfaces::UsbInterfaceIf> createInterface(uint8_t a_index) override;

private:
    std::shared_ptr<FakeUsbDevice> m_device;
    ConfigurationSpec m_spec;
};

class FakeDeviceNode : public qx_usb::interfaces::UsbDeviceIf
{
public:
    FakeDeviceNode(std::shared_ptr<FakeUsbDevice> a_device, qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet);
    ~FakeDeviceNode() override;

    int reset() override;
    // The address the device had when this object was made.
    uint8_t getBusAddress() const override;
    std::string getStringDescriptor(uint16_t a_languageId, uint8_t a_index) override;
    int setStringDescriptor(uint16_t a_languageId, uint8_t a_index, const std::string& a_text) override;
    int readDeviceDescriptor() override;
    int getLanguageIds() override;
    int readStrings(uint16_t a_languageId) override;
    QSharedPointer<qx_usb::interfaces::UsbConfigurationIf> createConfiguration(uint8_t a_index) override;

    const std::shared_ptr<FakeUsbDevice>& fakeDevice() const
    {
        return m_device;
    }

private:
    std::shared_ptr<FakeUsbDevice> m_device;
    uint8_t m_busAddress;
};

// Lists the bus's devices when it is made.
class FakeHostController : public qx_usb::interfaces::UsbHostControllerIf
{
public:
    FakeHostController(std::shared_ptr<FakeBus> a_bus, qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet);
    ~FakeHostController() override;

    int refresh() override;
    uint16_t deviceCount() override;
    qx_usb::interfaces::UsbDeviceIf* createDevice(uint16_t a_index) override;

private:
    std::shared_ptr<FakeBus> m_bus;
    qx_usb::interfaces::UsbInterfaceFabSet* m_fabSet;
    std::vector<std::shared_ptr<FakeUsbDevice>> m_devices;
};

class FakeHost : public qx_usb::interfaces::UsbHostIf
{
public:
    FakeHost(qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet, std::shared_ptr<FakeBus> a_bus);
    ~FakeHost() override;

    int close() override;
    qx_usb::interfaces::UsbHostControllerIf* createHostController() override;
    int open(qx_usb::UsbFilter& a_filter) override;

    int id() const
    {
        return m_id;
    }

private:
    std::shared_ptr<FakeBus> m_bus;
    int m_id;
};

// A factory set whose default factory makes standard fake interfaces.
std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> makeFabSet();

} // namespace usbfake

#endif
