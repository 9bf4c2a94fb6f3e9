/*
 * Runs a device search: scan() hands this filter to the host, and addIfMatching() decides whether
 * a given device joins devicesFound. A device is tested first against the device groups and then
 * against the descriptor groups, and an empty kind of group lets it pass. Within one kind a single
 * matching group is enough. The descriptor test also changes the device, because it cuts away the
 * interfaces that no interface group wants.
 */
#include "usb/usb_filter.h"

#include "usb/usb_error.h"

#include <algorithm>

namespace qx_usb
{

using qx_usb::descriptors::UsbFilterElementList;
using qx_usb::interfaces::UsbConfigurationIf;
using qx_usb::interfaces::UsbDeviceIf;
using qx_usb::interfaces::UsbHostIf;
using qx_usb::interfaces::UsbInterfaceIf;
using qx_usb::interfaces::UsbInterfaceUnitIf;

UsbFilter::UsbFilter() = default;

UsbFilter::~UsbFilter()
{
    // The devices belong to the host's library state: they go first.
    devicesFound.clear();
    // The explicit calls keep this order even if the members are rearranged in the header.
    host.reset();
    interfaceGroups.clear();
    deviceDescriptorGroups.clear();
    deviceGroups.clear();
}

int UsbFilter::scan(UsbHostIf* a_host, uint16_t a_languageId)
{
    if (a_host == nullptr && !host)
    {
        return UsbErrorInvalidParam;
    }
    // Dropped before the host may go, because they belong to its library
    // state.
    devicesFound.clear();
    // Passing the held host again must not reach reset(), which would delete the very object that
    // is about to scan.
    if (a_host != nullptr && a_host != host.get())
    {
        host.reset(a_host);
    }
    return host->scan(*this, a_languageId);
}

int UsbFilter::addIfMatching(const QSharedPointer<UsbDeviceIf>& a_device)
{
    if (a_device.isNull())
    {
        return 2;
    }
    // This test comes first and leaves the device unchanged, so a device refused here keeps its
    // whole tree.
    if (!deviceGroups.empty() && !matchesDeviceGroups(*a_device, deviceGroups))
    {
        return 2;
    }
    // Without device-descriptor groups this is skipped, and the interface groups then have no
    // effect. A device refused here may already have lost part of its tree.
    if (!deviceDescriptorGroups.empty() && !matchesDescriptors(*a_device, deviceDescriptorGroups, interfaceGroups))
    {
        return 2;
    }
    devicesFound.push_back(a_device);
    return 0;
}

bool UsbFilter::matchesDeviceGroups(const UsbDeviceIf& a_device, const GroupList& a_deviceGroups)
{
    if (a_deviceGroups.empty())
    {
        return true;
    }
    VisitorUsbDeviceUsbFilter visitor(&a_device);
    for (const QSharedPointer<UsbFilterElementList>& group : a_deviceGroups)
    {
        if (!group.isNull() && group->matches(visitor))
        {
            return true;
        }
    }
    return false;
}

bool UsbFilter::matchesInterfaceGroups(const GroupList& a_interfaceGroups, const UsbInterfaceUnitIf* a_unit)
{
    if (a_unit == nullptr)
    {
        return false;
    }
    // Points into the unit, which must stay alive during the loop.
    VisitorInterfaceDescrUsbFilter visitor(&a_unit->descriptor);
    for (const QSharedPointer<UsbFilterElementList>& group : a_interfaceGroups)
    {
        if (!group.isNull() && group->matches(visitor))
        {
            return true;
        }
    }
    return false;
}

bool UsbFilter::matchesDescriptors(UsbDeviceIf& a_device, const GroupList& a_deviceDescriptorGroups,
                                   const GroupList& a_interfaceGroups)
{
    VisitorDeviceDescrUsbFilter visitor(&a_device.deviceDescriptor);
    for (const QSharedPointer<UsbFilterElementList>& group : a_deviceDescriptorGroups)
    {
        if (group.isNull() || !group->matches(visitor))
        {
            continue;
        }
        // With no interface groups nothing is pruned, but a device without configurations still
        // fails.
        if (a_interfaceGroups.empty())
        {
            if (!a_device.configurations.empty())
            {
                return true;
            }
            continue;
        }

        // Prune the tree to the interfaces whose alternate setting 0 passes.
        auto& configurations = a_device.configurations;
        for (const QSharedPointer<UsbConfigurationIf>& configuration : configurations)
        {
            if (configuration.isNull())
            {
                continue;
            }
            auto& interfaces = configuration->interfaces;
            // Erases in place, so the interfaces are gone for everyone who shares this
            // configuration. Only the first unit is judged: an interface whose setting 1 alone
            // matches is removed, and one whose setting 0 matches keeps all its units. A null
            // interface or one without units gives a null unit and is removed too.
            interfaces.erase(std::remove_if(interfaces.begin(), interfaces.end(),
                                            [&a_interfaceGroups](const QSharedPointer<UsbInterfaceIf>& a_interface) {
                                                const UsbInterfaceUnitIf* unit =
                                                    (a_interface.isNull() || a_interface->units.empty())
                                                        ? nullptr
                                                        : a_interface->units.front().data();
                                                return !matchesInterfaceGroups(a_interfaceGroups, unit);
                                            }),
                             interfaces.end());
        }
        // Runs after the interfaces are pruned, since only then is it known which configurations
        // are empty.
        configurations.erase(std::remove_if(configurations.begin(), configurations.end(),
                                            [](const QSharedPointer<UsbConfigurationIf>& a_configuration) {
                                                return a_configuration.isNull() ||
                                                       a_configuration->interfaces.empty();
                                            }),
                             configurations.end());
        // If nothing is left, a later group cannot succeed either, because the pruning did not
        // depend on the device group.
        if (!configurations.empty())
        {
            return true;
        }
    }
    return false;
}

} // namespace qx_usb
