/*
 * Picks out the interfaces that expose both memories of the boot program. The search goes from
 * each device of the filter through its configurations to their interfaces, classifies the two
 * alternate settings by their interface text, and builds a DfuDevice when one is the firmware and
 * the other the CIC memory. Null pointers are skipped at each level, so a gap in the tree does not
 * end the search.
 */
#include "usb/dfu/find_dfu_devices.h"

#include "usb/dfu/dfu_memory.h"
#include "usb/usb_filter.h"

namespace qx_usb
{
namespace dfu
{

using qx_usb::interfaces::UsbConfigurationIf;
using qx_usb::interfaces::UsbDeviceIf;
using qx_usb::interfaces::UsbInterfaceIf;
using qx_usb::interfaces::UsbInterfaceUnitIf;

namespace
{

int32_t memoryType(const QSharedPointer<UsbInterfaceUnitIf>& a_unit)
{
    if (a_unit.isNull())
    {
        // Unknown fits neither accepted order, so a missing unit rules out its interface.
        return DfuMemoryZOV::Unknown;
    }
    // Only the classification counts; a text that does not parse stays
    // Unknown.
    DfuMemoryZOV memory;
    memory.parse(a_unit->descriptor.interfaceText);
    return memory.type;
}

} // namespace

int findDfuDevices(const qx_usb::UsbFilter& a_filter, std::list<DfuDevice>& a_devices)
{
    int count = 0;
    for (const QSharedPointer<UsbDeviceIf>& device : a_filter.devicesFound)
    {
        if (device.isNull())
        {
            continue;
        }
        for (const QSharedPointer<UsbConfigurationIf>& configuration : device->configurations)
        {
            if (configuration.isNull())
            {
                continue;
            }
            for (const QSharedPointer<UsbInterfaceIf>& interface : configuration->interfaces)
            {
                // The count check also protects the indexing of units[0] and units[1] below.
                if (interface.isNull() || interface->unitCount() != 2)
                {
                    continue;
                }
                const QSharedPointer<UsbInterfaceUnitIf>& unit0 = interface->units[0];
                const QSharedPointer<UsbInterfaceUnitIf>& unit1 = interface->units[1];
                const int32_t type0 = memoryType(unit0);
                const int32_t type1 = memoryType(unit1);
                // Both memories must be present: two firmware units, or a firmware unit beside an
                // Unknown one, match neither order.
                const bool firmwareFirst = type0 == DfuMemoryZOV::Firmware && type1 == DfuMemoryZOV::Cic;
                const bool cicFirst = type0 == DfuMemoryZOV::Cic && type1 == DfuMemoryZOV::Firmware;
                if (!firmwareFirst && !cicFirst)
                {
                    continue;
                }
                DfuDevice dfuDevice;
                dfuDevice.setUsbDevice(device);
                if (firmwareFirst)
                {
                    // Roles follow the classification, not the position, so callers need not care
                    // which alternate setting comes first.
                    dfuDevice.setCicUnit(unit1);
                    dfuDevice.setFirmwareUnit(unit0);
                }
                else
                {
                    dfuDevice.setCicUnit(unit0);
                    dfuDevice.setFirmwareUnit(unit1);
                }
                dfuDevice.setUsbConfiguration(configuration);
                a_devices.push_back(dfuDevice);
                ++count;
            }
        }
    }
    return count;
}

} // namespace dfu
} // namespace qx_usb
