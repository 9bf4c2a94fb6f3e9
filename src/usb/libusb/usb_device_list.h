#ifndef QFT_USB_LIBUSB_USB_DEVICE_LIST_H
#define QFT_USB_LIBUSB_USB_DEVICE_LIST_H

#include "usb/libusb/array_access.h"

#include <libusb.h>

#include <cstdint>

namespace qx_usb
{
namespace libusb
{

class LibUsbContextRef;

// The devices libusb listed on one refresh. The list holds a reference on
// each of them and gives all of them back when it is freed; whoever keeps a
// device beyond that takes its own reference.
class UsbDeviceList : public qx_arrayAccess::ArrayAccessT<libusb_device*>
{
public:
    UsbDeviceList() = default;
    ~UsbDeviceList() override;

    libusb_device* const* constData() const override
    {
        return m_list;
    }
    libusb_device** data() override
    {
        return m_list;
    }
    uint16_t size() const override
    {
        return m_count;
    }

    // Lists the devices of the context anew; returns their number. A
    // failure of libusb counts as an empty list.
    uint16_t refresh(const LibUsbContextRef& a_context);
    // The same, for a caller that must tell an empty bus from one that could
    // not be listed: the number of devices, or libusb's negative error (the
    // list is then empty).
    int list(const LibUsbContextRef& a_context);
    void clear();

private:
    libusb_device** m_list = nullptr;
    uint16_t m_count = 0;
};

} // namespace libusb
} // namespace qx_usb

#endif
