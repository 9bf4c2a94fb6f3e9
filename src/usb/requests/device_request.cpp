/*
 * Holds the setup values of a control transfer, with or without a data buffer; code that has only
 * the base class reaches the bytes through the virtual data().
 */
#include "usb/requests/device_request.h"

namespace qx_usb
{
namespace requests
{

DeviceRequest::DeviceRequest(uint8_t a_bmRequestType, uint8_t a_bRequest, uint16_t a_wValue, uint16_t a_wIndex,
                             uint16_t a_wLength)
    : bmRequestType(a_bmRequestType), bRequest(a_bRequest), wValue(a_wValue), wIndex(a_wIndex), wLength(a_wLength)
{
}

uint8_t* DeviceRequest::data()
{
    return nullptr;
}

const uint8_t* DeviceRequest::data() const
{
    return nullptr;
}

DeviceRequest::~DeviceRequest() = default;

// The trailing parentheses zero the array. A length of 0 still yields a non-null pointer, so null
// from data() marks the base class, not an empty buffer.
DeviceRequestWithBuffer::DeviceRequestWithBuffer(uint8_t a_bmRequestType, uint8_t a_bRequest, uint16_t a_wValue,
                                                 uint16_t a_wIndex, uint16_t a_wLength)
    : DeviceRequest(a_bmRequestType, a_bRequest, a_wValue, a_wIndex, a_wLength),
      m_buffer(new uint8_t[a_wLength]())
{
}

uint8_t* DeviceRequestWithBuffer::data()
{
    return m_buffer.get();
}

const uint8_t* DeviceRequestWithBuffer::data() const
{
    return m_buffer.get();
}

// Frees the buffer, so pointers from data() end with the request.
DeviceRequestWithBuffer::~DeviceRequestWithBuffer() = default;

} // namespace requests
} // namespace qx_usb
