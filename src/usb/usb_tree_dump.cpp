/*
 * Prints the devices found as an indented text tree: device, languages, configurations,
 * interfaces, alternate settings and endpoints. Each level has its own function, which prints its
 * line and then calls the next one for its children. Everything comes from descriptors already
 * stored in the objects. Null entries are tolerated at every level.
 */
#include "usb/usb_tree_dump.h"

#include "usb/usb_filter.h"

#include <cstdio>

namespace qx_usb
{

using qx_usb::interfaces::UsbConfigurationIf;
using qx_usb::interfaces::UsbDeviceIf;
using qx_usb::interfaces::UsbInterfaceIf;
using qx_usb::interfaces::UsbInterfaceUnitIf;

namespace
{

void dumpUnit(const UsbInterfaceUnitIf& a_unit)
{
    const qx_usb::descriptors::InterfaceDescriptor& descriptor = a_unit.descriptor;
    // The values are hexadecimal without a prefix, so class 255 shows as ff. iInterface is the
    // string's index and idstr its text.
    std::printf("          no<%x>cl<%x>scl<%x>idx<%x>idstr<%s>\n", descriptor.bInterfaceNumber,
                descriptor.bInterfaceClass, descriptor.bInterfaceSubClass, descriptor.iInterface,
                descriptor.interfaceText.c_str());
    std::fflush(stdout);

    // Place of a storage-information record per alternate setting; none is
    // filled, so the block is always empty.
    std::printf("          Storage info descr<%s> mn<%x>\n", "", 0u);
    std::fflush(stdout);
    std::printf("            storages <%lud>\n", 0ul);

    // The cast matches %d; a size_t passed through the variable arguments would not.
    std::printf("        Ep<%d>:\n", static_cast<int>(a_unit.endpoints.size()));
    std::fflush(stdout);
    // Bounded by both the descriptor's count and the list, so a mismatch cannot read past the end.
    // With three endpoints stored and bNumEndpoints 2, the heading says 3 and at most two lines
    // follow.
    for (uint16_t index = 0; index < a_unit.descriptor.bNumEndpoints && index < a_unit.endpoints.size(); ++index)
    {
        const auto& endpoint = a_unit.endpoints[index];
        if (endpoint.isNull())
        {
            continue;
        }
        // The first number is the position in the list, not the endpoint number, which is part of
        // the address. A skipped null leaves a gap in it.
        std::printf("          no<%x>addr<%x>attr<%x>\n", index, endpoint->descriptor.bEndpointAddress,
                    endpoint->descriptor.bmAttributes);
        std::fflush(stdout);
    }
}

void dumpConfiguration(const UsbConfigurationIf& a_configuration)
{
    const qx_usb::descriptors::ConfigurationDescriptor& descriptor = a_configuration.descriptor;
    // The first id is the configuration's value, the second the index of its string.
    std::printf("      id<%x>id<%x>idstr<%s>\n", descriptor.bConfigurationValue, descriptor.iConfiguration,
                descriptor.configurationText.c_str());
    std::printf("      Ifs<%d>:\n", static_cast<int>(a_configuration.interfaces.size()));
    std::fflush(stdout);
    for (const QSharedPointer<UsbInterfaceIf>& interface : a_configuration.interfaces)
    {
        // A null interface is shown, as the count above includes it; null units and configurations
        // are passed over silently.
        if (interface.isNull())
        {
            std::puts("        <NULL>");
            continue;
        }
        std::printf("        IfAltSet<%d>:\n", interface->unitCount());
        std::fflush(stdout);
        for (const QSharedPointer<UsbInterfaceUnitIf>& unit : interface->units)
        {
            if (!unit.isNull())
            {
                dumpUnit(*unit);
            }
        }
    }
}

void dumpDevice(uint16_t a_index, const UsbDeviceIf& a_device)
{
    const qx_usb::descriptors::DeviceDescriptor& descriptor = a_device.deviceDescriptor;
    // Class and subclass are decimal here, unlike in the interface lines, while vendor, product
    // and string indexes are hexadecimal.
    std::printf("device:%d cl<%d>sc<%d>\n  vd<%x>mf<%x><%s>\n    sn<%x><%s>\n    pd<%x><%x><%s>\n    Languages:\n",
                a_index, descriptor.bDeviceClass, descriptor.bDeviceSubClass, descriptor.idVendor,
                descriptor.iManufacturer, descriptor.manufacturerText.c_str(), descriptor.iSerialNumber,
                descriptor.serialNumberText.c_str(), descriptor.idProduct, descriptor.iProduct,
                descriptor.productText.c_str());
    for (uint16_t languageId : a_device.languageIds.values)
    {
        std::printf("      id<%x>", languageId);
        // The arrow marks the language the device object is set to. Both branches end the line, as
        // puts adds its own newline.
        if (languageId == a_device.languageId)
        {
            std::puts("  <--");
        }
        else
        {
            std::printf("\n");
        }
    }
    std::puts("    Conf:");
    for (const QSharedPointer<UsbConfigurationIf>& configuration : a_device.configurations)
    {
        if (!configuration.isNull())
        {
            dumpConfiguration(*configuration);
        }
    }
}

} // namespace

void dumpUsbTree(const UsbFilter& a_filter)
{
    std::printf("device found :%d \n", static_cast<int>(a_filter.devicesFound.size()));
    uint16_t index = 0;
    for (const QSharedPointer<UsbDeviceIf>& device : a_filter.devicesFound)
    {
        if (!device.isNull())
        {
            dumpDevice(index, *device);
        }
        // Counted for null entries too, so the printed number is the position in devicesFound.
        ++index;
    }
    std::fflush(stdout);
}

} // namespace qx_usb
