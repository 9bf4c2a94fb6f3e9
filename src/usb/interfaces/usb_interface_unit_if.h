#ifndef QFT_USB_INTERFACES_USB_INTERFACE_UNIT_IF_H
#define QFT_USB_INTERFACES_USB_INTERFACE_UNIT_IF_H

#include "usb/descriptors/interface_descriptor.h"
#include "usb/interfaces/usb_endpoint_if.h"

#include <QSharedPointer>

#include <cstdint>
#include <vector>

namespace qx_usb
{
namespace requests
{
class DeviceRequest;
}

namespace interfaces
{

class VisitorInterface;

// One alternate setting of an interface; every control request reaches the
// device through a unit. Inherited virtually, so that a DFU face and a back
// end share one unit. Operations return 0 for success or a negative
// UsbError (usb_error.h) unless said otherwise.
class UsbInterfaceUnitIf
{
public:
    UsbInterfaceUnitIf() = default;
    UsbInterfaceUnitIf(const UsbInterfaceUnitIf&) = delete;
    UsbInterfaceUnitIf& operator=(const UsbInterfaceUnitIf&) = delete;

    // 1 when the unit has no face for the visitor (the visitor is left
    // untouched); typed units hand themselves over.
    virtual int accept(VisitorInterface& a_visitor);
    virtual ~UsbInterfaceUnitIf() = default;
    // Claims the unit's interface. A claim is made once: its result, failed
    // or not, is returned again until release.
    virtual int claim() = 0;
    virtual int release() = 0;
    virtual int detachKernelDriver() = 0;
    virtual int attachKernelDriver() = 0;
    // 0, or -1 (UsbErrorIo) for any failure.
    virtual int setAltSetting() = 0;
    // Sends the request. A result >= 0 is the number of bytes moved and is
    // also written into the request's wLength; a negative result is an
    // error and leaves wLength as it was.
    virtual int controlTransfer(qx_usb::requests::DeviceRequest& a_request) = 0;
    virtual int resetDevice() = 0;
    virtual int readDescriptor() = 0;
    // None when the index is not below bNumEndpoints as readDescriptor
    // read it.
    virtual QSharedPointer<UsbEndpointIf> getEndpoint(uint8_t a_index) = 0;
    virtual int readString(uint16_t a_languageId) = 0;

    // Addresses the request to this unit's interface and sends it.
    int execute(qx_usb::requests::DeviceRequest& a_request);
    // The result of the latest request execute sent; 0 before the first.
    int lastResult() const;
    int reset();

    // 0 when the unit was read, 1 when not.
    int read(uint16_t a_languageId);
    int readEndpoints();

    qx_usb::descriptors::InterfaceDescriptor descriptor;
    std::vector<QSharedPointer<UsbEndpointIf>> endpoints;

private:
    int m_lastResult = 0;
};

} // namespace interfaces
} // namespace qx_usb

#endif
