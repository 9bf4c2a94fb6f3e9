#ifndef QFT_USB_REQUESTS_BUS_RESET_H
#define QFT_USB_REQUESTS_BUS_RESET_H

namespace qx_usb
{
namespace requests
{

// Resets a device on its bus; the result is the back end's code.
class BusReset
{
public:
    virtual int reset() = 0;
    virtual ~BusReset() = default;
};

} // namespace requests
} // namespace qx_usb

#endif
