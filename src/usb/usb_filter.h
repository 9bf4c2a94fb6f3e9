#ifndef QFT_USB_USB_FILTER_H
#define QFT_USB_USB_FILTER_H

#include "usb/descriptors/usb_filter_element.h"
#include "usb/interfaces/usb_device_if.h"
#include "usb/interfaces/usb_filter_element_usb_device.h"
#include "usb/interfaces/usb_host_if.h"

#include <QSharedPointer>

#include <cstdint>
#include <memory>
#include <vector>

namespace qx_usb
{

// Visitors built on the stack for one test; each answers one question.
class VisitorUsbDeviceUsbFilter : public qx_usb::descriptors::VisitorUsbFilter
{
public:
    explicit VisitorUsbDeviceUsbFilter(const qx_usb::interfaces::UsbDeviceIf* a_device) : m_device(a_device)
    {
    }
    const qx_usb::interfaces::UsbDeviceIf* getValue_UsbDevice() override
    {
        return m_device;
    }

private:
    const qx_usb::interfaces::UsbDeviceIf* m_device;
};

class VisitorDeviceDescrUsbFilter : public qx_usb::descriptors::VisitorUsbFilter
{
public:
    explicit VisitorDeviceDescrUsbFilter(const qx_usb::descriptors::DeviceDescriptor* a_descriptor)
        : m_descriptor(a_descriptor)
    {
    }
    const qx_usb::descriptors::DeviceDescriptor* getValue_DeviceDescr() override
    {
        return m_descriptor;
    }

private:
    const qx_usb::descriptors::DeviceDescriptor* m_descriptor;
};

class VisitorInterfaceDescrUsbFilter : public qx_usb::descriptors::VisitorUsbFilter
{
public:
    explicit VisitorInterfaceDescrUsbFilter(const qx_usb::descriptors::InterfaceDescriptor* a_descriptor)
        : m_descriptor(a_descriptor)
    {
    }
    const qx_usb::descriptors::InterfaceDescriptor* getValue_InterfaceDescr() override
    {
        return m_descriptor;
    }

private:
    const qx_usb::descriptors::InterfaceDescriptor* m_descriptor;
};

// One USB search. A device is found when, for each kind of group that is
// not empty, one group matches it; the interface groups are only consulted
// together with device-descriptor groups and prune the found device's tree
// to the interfaces that match. Device-address elements belong in the
// device groups, vendor and product elements in the device-descriptor
// groups, interface class and subclass elements in the interface groups.
class UsbFilter
{
public:
    using GroupList = std::vector<QSharedPointer<qx_usb::descriptors::UsbFilterElementList>>;
    using DeviceList = std::vector<QSharedPointer<qx_usb::interfaces::UsbDeviceIf>>;

    UsbFilter();
    UsbFilter(const UsbFilter&) = delete;
    UsbFilter& operator=(const UsbFilter&) = delete;
    ~UsbFilter();

    // Takes ownership of the host (a new host replaces and deletes the one
    // held; none scans again with the one held). -2 when there is no host
    // at all; otherwise the host's scan result.
    int scan(qx_usb::interfaces::UsbHostIf* a_host, uint16_t a_languageId);

    // 0 when the device passed and was appended to the devices found, 2 when
    // not.
    int addIfMatching(const QSharedPointer<qx_usb::interfaces::UsbDeviceIf>& a_device);

    static bool matchesDescriptors(qx_usb::interfaces::UsbDeviceIf& a_device, const GroupList& a_deviceDescriptorGroups,
                                   const GroupList& a_interfaceGroups);
    static bool matchesDeviceGroups(const qx_usb::interfaces::UsbDeviceIf& a_device, const GroupList& a_deviceGroups);
    // False for an empty list and for a unit that is none.
    static bool matchesInterfaceGroups(const GroupList& a_interfaceGroups,
                                       const qx_usb::interfaces::UsbInterfaceUnitIf* a_unit);

    GroupList deviceGroups;
    GroupList deviceDescriptorGroups;
    GroupList interfaceGroups;
    std::unique_ptr<qx_usb::interfaces::UsbHostIf> host;
    // In scan order; replaced by every scan.
    DeviceList devicesFound;
};

} // namespace qx_usb

#endif
