#ifndef QFT_USB_REQUESTS_DEVICE_REQUEST_H
#define QFT_USB_REQUESTS_DEVICE_REQUEST_H

#include <cstdint>
#include <memory>

namespace qx_usb
{
namespace requests
{

// One control transfer: the five setup values in host byte order (the back
// end puts them on the wire). Built on the stack for one transfer.
class DeviceRequest
{
public:
    DeviceRequest(uint8_t a_bmRequestType, uint8_t a_bRequest, uint16_t a_wValue, uint16_t a_wIndex,
                  uint16_t a_wLength);
    DeviceRequest(const DeviceRequest&) = delete;
    DeviceRequest& operator=(const DeviceRequest&) = delete;

    // A request without a data stage has no data: both return null.
    virtual uint8_t* data();
    virtual const uint8_t* data() const;
    virtual ~DeviceRequest();

    uint8_t bmRequestType;
    uint8_t bRequest;
    uint16_t wValue;
    uint16_t wIndex;
    // Bytes to send or receive; after a successful transfer the number of
    // bytes actually moved.
    uint16_t wLength;
};

// A request that owns a zero-filled data buffer of the length it was made
// with. The buffer never changes size, even when wLength shrinks.
class DeviceRequestWithBuffer : public DeviceRequest
{
public:
    DeviceRequestWithBuffer(uint8_t a_bmRequestType, uint8_t a_bRequest, uint16_t a_wValue, uint16_t a_wIndex,
                            uint16_t a_wLength);

    uint8_t* data() override;
    const uint8_t* data() const override;
    ~DeviceRequestWithBuffer() override;

private:
    std::unique_ptr<uint8_t[]> m_buffer;
};

} // namespace requests
} // namespace qx_usb

#endif
