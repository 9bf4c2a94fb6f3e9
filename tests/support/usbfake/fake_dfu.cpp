/*
 * Fakes a USB device with a DFU interface for tests, from its description to the nodes made from
 * it. dfuDevice() builds the spec and stores raw functional descriptor bytes in the interface's
 * classDescriptors. The set from makeDfuFabSet() adds a fab that turns such an interface spec into
 * a FakeDfuInterfaceNode, which makes a FakeDfuUnitNode for an alternate setting and parses the
 * stored bytes when asked for the functional descriptor.
 */
#include "usbfake/fake_dfu.h"

#include "usb/libusb/functional_descriptor_walk.h"

namespace usbfake
{

using qx_usb::interfaces::UsbInterfaceIf;
using qx_usb::interfaces::UsbInterfaceUnitIf;

FakeDfuUnitNode::FakeDfuUnitNode(std::shared_ptr<FakeUsbDevice> a_device, const AltSettingSpec& a_spec)
    : FakeUnitNode(std::move(a_device), a_spec)
{
}

FakeDfuInterfaceNode::FakeDfuInterfaceNode(std::shared_ptr<FakeUsbDevice> a_device, const InterfaceSpec& a_spec)
    : FakeInterfaceNode(std::move(a_device), a_spec)
{
}

int FakeDfuInterfaceNode::readClassDescriptors(uint16_t a_languageId)
{
    // The qualified name matters: a plain call would find this same method again and recurse
    // without end.
    return UsbInterfaceDfuIf::readClassDescriptors(a_languageId);
}

void FakeDfuInterfaceNode::registerAsCurrent()
{
    UsbInterfaceDfuIf::registerAsCurrent();
}

int FakeDfuInterfaceNode::getFunctionalDescriptor(qx_usb::dfu::descriptors::FunctionalDescriptorData& a_descriptor)
{
    // The class-descriptor bytes stand where libusb's extra bytes stand, so
    // the back end's own walk reads them.
    const std::vector<uint8_t>& bytes = interfaceSpec().classDescriptors;
    return qx_usb::libusb::findFunctionalDescriptor(bytes.data(), static_cast<int>(bytes.size()), a_descriptor);
}

QSharedPointer<UsbInterfaceUnitIf> FakeDfuInterfaceNode::makeUnit(const AltSettingSpec& a_spec)
{
    return QSharedPointer<UsbInterfaceUnitIf>(new FakeDfuUnitNode(fakeDevice(), a_spec));
}

// The key has to stay the same pair that dfuDevice() gives its DFU alternate settings.
FakeDfuInterfaceFab::FakeDfuInterfaceFab() : FakeInterfaceFab(qx_usb::interfaces::UsbInterfaceClassKey(0xFE, 0x01))
{
}

QSharedPointer<UsbInterfaceIf> FakeDfuInterfaceFab::makeInterface(const FakeInterfaceInitData& a_initData)
{
    return QSharedPointer<UsbInterfaceIf>(new FakeDfuInterfaceNode(a_initData.device, a_initData.spec));
}

std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> makeDfuFabSet()
{
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> set = makeFabSet();
    set->add(QSharedPointer<qx_usb::interfaces::UsbInterfaceIfFab>(new FakeDfuInterfaceFab()));
    return set;
}

std::vector<uint8_t> functionalDescriptorBytes(uint8_t a_attributes, uint16_t a_detachTimeOut,
                                               uint16_t a_transferSize, uint16_t a_dfuVersion)
{
    // The first byte is the total length, so it must change with the number of bytes listed.
    // 16-bit values go low byte first: a transfer size of 0x0400 becomes 0x00, 0x04.
    return {9,
            0x21,
            a_attributes,
            static_cast<uint8_t>(a_detachTimeOut & 0xFF),
            static_cast<uint8_t>(a_detachTimeOut >> 8),
            static_cast<uint8_t>(a_transferSize & 0xFF),
            static_cast<uint8_t>(a_transferSize >> 8),
            static_cast<uint8_t>(a_dfuVersion & 0xFF),
            static_cast<uint8_t>(a_dfuVersion >> 8)};
}

DeviceSpec dfuDevice(const DfuDeviceLayout& a_layout)
{
    // The two texts take opposite slots: cicAltSetting 0 puts the firmware at 1, and any other
    // value puts it at 0 and the CIC at 1, so both indexes stay within the two elements.
    const uint8_t firmwareAlt = a_layout.cicAltSetting == 0 ? 1 : 0;
    std::vector<AltSettingSpec> alts(2);
    alts[firmwareAlt] = altSetting(0xFE, 0x01, a_layout.protocol, 4, a_layout.firmwareText);
    alts[1 - firmwareAlt] = altSetting(0xFE, 0x01, a_layout.protocol, 5, a_layout.cicText);
    InterfaceSpec dfu = interfaceSpec(alts);
    // Must come before the push_back below, which copies dfu.
    dfu.classDescriptors = functionalDescriptorBytes(0x0B, a_layout.detachTimeOut, a_layout.transferSize);

    std::vector<InterfaceSpec> interfaces;
    for (uint8_t index = 0; index < a_layout.interfacesBefore; ++index)
    {
        // Fillers move the DFU interface back in the list: with interfacesBefore 2 it stands at
        // index 2, with 0 it comes first.
        interfaces.push_back(interfaceSpec({altSetting(0x02, 0x02)}));
    }
    interfaces.push_back(dfu);
    DeviceSpec spec = device(a_layout.vendorId, a_layout.productId, a_layout.busAddress,
                             {configuration(1, interfaces)});
    spec.languageIds = a_layout.languageIds;
    return spec;
}

} // namespace usbfake
