#ifndef QFT_USB_INTERFACES_VISITOR_INTERFACE_H
#define QFT_USB_INTERFACES_VISITOR_INTERFACE_H

namespace qx_usb
{
namespace dfu
{
namespace interfaces
{
class UsbInterfaceUnitDfuIf;
}
} // namespace dfu

namespace interfaces
{

// Gives a unit's typed face to whoever asks for it (UsbInterfaceUnitIf::accept).
class VisitorInterface
{
public:
    virtual int visit(qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf* a_unit) = 0;
    virtual ~VisitorInterface() = default;
};

} // namespace interfaces
} // namespace qx_usb

#endif
