#ifndef QFT_USB_LIBUSB_LIBUSB_CONFIG_DESCRIPTOR_H
#define QFT_USB_LIBUSB_LIBUSB_CONFIG_DESCRIPTOR_H

#include "usb/descriptors/configuration_descriptor.h"

#include <QSharedPointer>

#include <libusb.h>

#include <cstdint>

namespace qx_usb
{
namespace libusb
{

class LibUsbDeviceHandle;

// One configuration descriptor as libusb parsed it. The interfaces, units
// and endpoints made from a configuration point into it.
class LibUsbConfigDescriptor
{
public:
    LibUsbConfigDescriptor() = default;
    LibUsbConfigDescriptor(const LibUsbConfigDescriptor&) = delete;
    LibUsbConfigDescriptor& operator=(const LibUsbConfigDescriptor&) = delete;
    ~LibUsbConfigDescriptor();

    // Loads configuration a_index of the handle's device; libusb's result.
    int load(const QSharedPointer<LibUsbDeviceHandle>& a_handle, uint8_t a_index);
    // 0 when none is loaded.
    uint8_t interfaceCount() const;

    const libusb_config_descriptor* get() const
    {
        return m_descriptor;
    }

private:
    void free();

    libusb_config_descriptor* m_descriptor = nullptr;
};

// Copies a parsed configuration descriptor into a_target: 0, or 1 (target
// untouched) when its length or type is not that of a configuration
// descriptor or its total length is 0.
int copyConfigDescriptor(const libusb_config_descriptor& a_source,
                         qx_usb::descriptors::ConfigurationDescriptor& a_target);

} // namespace libusb
} // namespace qx_usb

#endif
