/*
 * Builds the common steps of a unit on the calls its back end supplies. A unit is read in a fixed
 * order, descriptor first, because the endpoint loop runs up to the bNumEndpoints found there.
 */
#include "usb/interfaces/usb_interface_unit_if.h"

#include "usb/requests/device_request.h"

namespace qx_usb
{
namespace interfaces
{

int UsbInterfaceUnitIf::accept(VisitorInterface& a_visitor)
{
    (void)a_visitor;
    return 1;
}

int UsbInterfaceUnitIf::execute(qx_usb::requests::DeviceRequest& a_request)
{
    // Overwrites any wIndex the caller has set.
    a_request.wIndex = descriptor.bInterfaceNumber;
    m_lastResult = controlTransfer(a_request);
    return m_lastResult;
}

int UsbInterfaceUnitIf::lastResult() const
{
    return m_lastResult;
}

int UsbInterfaceUnitIf::reset()
{
    return resetDevice();
}

int UsbInterfaceUnitIf::read(uint16_t a_languageId)
{
    if (readDescriptor() != 0 || readString(a_languageId) != 0 || readEndpoints() != 0)
    {
        return 1;
    }
    return 0;
}

int UsbInterfaceUnitIf::readEndpoints()
{
    endpoints.clear();
    for (uint8_t index = 0; index < descriptor.bNumEndpoints; ++index)
    {
        QSharedPointer<UsbEndpointIf> endpoint = getEndpoint(index);
        if (endpoint.isNull() || endpoint->read())
        {
            // An endpoint that is missing or unreadable is dropped without failing the unit, so
            // positions can shift: if index 0 fails, index 1 lands at position 0.
            continue;
        }
        endpoints.push_back(endpoint);
    }
    return 0;
}

} // namespace interfaces
} // namespace qx_usb
