/*
 * Carries out the work of one alternate setting: copying its descriptor, making endpoints, sending
 * control transfers and taking or giving back the interface. readDescriptor comes first, because
 * getEndpoint and readString use the fields it fills. Claim and kernel driver live in two owned
 * records, and resetting a record is what gives its resource back. To take over an interface, the
 * driver is detached before the claim; the way back runs in reverse.
 */
#include "usb/libusb/libusb_interface_unit.h"

#include "usb/libusb/libusb_bus_reset.h"
#include "usb/libusb/libusb_device_handle.h"
#include "usb/libusb/libusb_endpoint.h"
#include "usb/libusb/libusb_interface_claim.h"
#include "usb/libusb/string_descriptors.h"
#include "usb/request_budget.h"
#include "usb/requests/device_request.h"
#include "usb/usb_error.h"

namespace qx_usb
{
namespace libusb
{

namespace
{
const unsigned ControlTimeoutMs = 1000;
}

LibUsbInterfaceUnit::LibUsbInterfaceUnit(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                                         const libusb_interface_descriptor* a_alternateSetting)
    : m_handle(a_handle), m_alternateSetting(a_alternateSetting)
{
    // With a null setting both numbers stay 0, and readDescriptor reports 1.
    if (m_alternateSetting != nullptr)
    {
        m_interfaceNumber = m_alternateSetting->bInterfaceNumber;
        m_alternateSettingValue = m_alternateSetting->bAlternateSetting;
    }
}

LibUsbInterfaceUnit::~LibUsbInterfaceUnit()
{
    // Released before the driver is asked back: the kernel does not attach
    // a driver to an interface that is still claimed.
    release();
    attachKernelDriver();
}

int LibUsbInterfaceUnit::readDescriptor()
{
    if (m_alternateSetting == nullptr)
    {
        return 1;
    }
    const libusb_interface_descriptor& source = *m_alternateSetting;
    descriptor.bLength = source.bLength;
    descriptor.bDescriptorType = source.bDescriptorType;
    descriptor.bInterfaceNumber = source.bInterfaceNumber;
    descriptor.bAlternateSetting = source.bAlternateSetting;
    descriptor.bNumEndpoints = source.bNumEndpoints;
    descriptor.bInterfaceClass = source.bInterfaceClass;
    descriptor.bInterfaceSubClass = source.bInterfaceSubClass;
    descriptor.bInterfaceProtocol = source.bInterfaceProtocol;
    descriptor.iInterface = source.iInterface;
    return 0;
}

QSharedPointer<qx_usb::interfaces::UsbEndpointIf> LibUsbInterfaceUnit::getEndpoint(uint8_t a_index)
{
    // libusb's endpoint array has bNumEndpoints entries.
    if (a_index >= descriptor.bNumEndpoints || m_alternateSetting == nullptr ||
        m_alternateSetting->endpoint == nullptr || a_index >= m_alternateSetting->bNumEndpoints)
    {
        return {};
    }
    return QSharedPointer<qx_usb::interfaces::UsbEndpointIf>(
        new LibUsbEndpoint(m_handle, &m_alternateSetting->endpoint[a_index]));
}

int LibUsbInterfaceUnit::readString(uint16_t a_languageId)
{
    descriptor.interfaceText = getStringDescriptorAscii(rawHandle(m_handle), descriptor.iInterface, a_languageId);
    return 0;
}

int LibUsbInterfaceUnit::accept(qx_usb::interfaces::VisitorInterface& a_visitor)
{
    (void)a_visitor;
    // A plain unit has nothing for a visitor and answers 1; LibUsbInterfaceUnitDfu overrides this.
    return 1;
}

int LibUsbInterfaceUnit::controlTransfer(qx_usb::requests::DeviceRequest& a_request)
{
    libusb_device_handle* handle = rawHandle(m_handle);
    if (handle == nullptr)
    {
        return UsbErrorNoDevice;
    }
    uint8_t* data = a_request.data();
    // A request without a data stage may have a null buffer, but a nonzero wLength needs one.
    if (data == nullptr && a_request.wLength != 0)
    {
        return UsbErrorInvalidParam;
    }
    // libusb takes a time-out of 0 for none at all.
    const unsigned timeoutMs = RequestBudget::timeoutFor(ControlTimeoutMs);
    // A 0 passed on would wait without limit, so it ends the call here, before anything is sent.
    if (timeoutMs == 0)
    {
        return UsbErrorTimeout;
    }
    const int result = libusb_control_transfer(handle, a_request.bmRequestType, a_request.bRequest,
                                               a_request.wValue, a_request.wIndex, data, a_request.wLength,
                                               timeoutMs);
    if (result >= 0)
    {
        // wLength becomes the number of bytes moved: a request for 64 answered with 18 leaves 18.
        // Set it again before reusing the request.
        a_request.wLength = static_cast<uint16_t>(result);
    }
    else if (result == LIBUSB_ERROR_TIMEOUT)
    {
        // Only a time-out is reported to the budget, with the time that was waited; other errors
        // just go back to the caller.
        RequestBudget::noteTimeout(timeoutMs);
    }
    return result;
}

int LibUsbInterfaceUnit::claim()
{
    // A failed claim is kept as well, so further calls return the same error until release drops
    // the record.
    if (!m_claim)
    {
        m_claim.reset(new LibUsbInterfaceClaim(m_handle, m_interfaceNumber));
    }
    return m_claim->result();
}

int LibUsbInterfaceUnit::release()
{
    m_claim.reset();
    return 0;
}

int LibUsbInterfaceUnit::detachKernelDriver()
{
    if (!m_kernelDriver)
    {
        m_kernelDriver.reset(new LibUsbKernelDriverDetach(m_handle, m_interfaceNumber));
    }
    // 0 says that the record exists, not that a driver was detached.
    return 0;
}

int LibUsbInterfaceUnit::attachKernelDriver()
{
    m_kernelDriver.reset();
    return 0;
}

int LibUsbInterfaceUnit::setAltSetting()
{
    libusb_device_handle* handle = rawHandle(m_handle);
    if (handle == nullptr)
    {
        return -1;
    }
    // libusb wants the interface claimed before this call. Any libusb error becomes -1, so the
    // cause is not passed on.
    return libusb_set_interface_alt_setting(handle, m_interfaceNumber, m_alternateSettingValue) == 0 ? 0 : -1;
}

int LibUsbInterfaceUnit::resetDevice()
{
    return LibUsbBusReset(m_handle).reset();
}

} // namespace libusb
} // namespace qx_usb
