#ifndef QFT_TESTS_USBFAKE_FAKE_DFU_H
#define QFT_TESTS_USBFAKE_FAKE_DFU_H

// DFU-typed nodes of the fake tree: interfaces of class 0xFE / subclass
// 0x01 become FakeDfuInterfaceNode (with the DFU interface face) and their
// alternate settings FakeDfuUnitNode (with the DFU unit face), so the real
// DFU unit operations run over the fake transfers.

#include "usbfake/fake_tree.h"

#include "usb/dfu/usb_interface_dfu_if.h"
#include "usb/dfu/usb_interface_unit_dfu_if.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace usbfake
{

class FakeDfuUnitNode : public qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf, public FakeUnitNode
{
public:
    FakeDfuUnitNode(std::shared_ptr<FakeUsbDevice> a_device, const AltSettingSpec& a_spec);
};

class FakeDfuInterfaceNode : public qx_usb::dfu::interfaces::UsbInterfaceDfuIf, public FakeInterfaceNode
{
public:
    FakeDfuInterfaceNode(std::shared_ptr<FakeUsbDevice> a_device, const InterfaceSpec& a_spec);

    int readClassDescriptors(uint16_t a_languageId) override;
    void registerAsCurrent() override;
    // Reads the interface's class-descriptor bytes as the libusb back end
    // reads its extra bytes.
    int getFunctionalDescriptor(qx_usb::dfu::descriptors::FunctionalDescriptorData& a_descriptor) override;

protected:
    QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> makeUnit(const AltSettingSpec& a_spec) override;
};

// Makes FakeDfuInterfaceNode objects; key (0xFE, 0x01).
class FakeDfuInterfaceFab : public FakeInterfaceFab
{
public:
    FakeDfuInterfaceFab();

protected:
    QSharedPointer<qx_usb::interfaces::UsbInterfaceIf> makeInterface(const FakeInterfaceInitData& a_initData) override;
};

// A factory set with the standard fake default and the DFU fake factory.
std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> makeDfuFabSet();

// The 9 bytes of a DFU functional descriptor.
std::vector<uint8_t> functionalDescriptorBytes(uint8_t a_attributes, uint16_t a_detachTimeOut,
                                               uint16_t a_transferSize, uint16_t a_dfuVersion = 0x011A);

// What the fake device of the boot program looks like.
struct DfuDeviceLayout
{
    uint16_t vendorId = 0x2FE3;
    uint16_t productId = 1;
    uint8_t busAddress = 5;
    // 2 boot program (DFU mode), 1 firmware running (run-time).
    uint8_t protocol = 2;
    uint16_t transferSize = 1024;
    uint16_t detachTimeOut = 255;
    std::string firmwareText = "@ZOV_FIRMWARE /0x08008000/480*001Kg";
    std::string cicText = "@ZOV_CIC /0x00000000/16*001Ke";
    // Alternate setting of the "ZOV_CIC" memory (the other one is the
    // firmware's).
    uint8_t cicAltSetting = 1;
    // Standard interfaces in front of the DFU interface.
    uint8_t interfacesBefore = 0;
    std::set<uint16_t> languageIds = {0x0407};
};

// One configuration with the DFU interface (class 0xFE, subclass 0x01) and
// its two alternate settings, string indices 4 and 5 for their texts.
DeviceSpec dfuDevice(const DfuDeviceLayout& a_layout = DfuDeviceLayout());

} // namespace usbfake

#endif
