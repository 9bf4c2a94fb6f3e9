#ifndef QFT_USB_DFU_VISITOR_INTERFACE_DFU_H
#define QFT_USB_DFU_VISITOR_INTERFACE_DFU_H

#include "usb/interfaces/visitor_interface.h"

namespace qx_usb
{
namespace dfu
{
namespace interfaces
{

class UsbInterfaceUnitDfuIf;

// Obtains the DFU face of a plain unit: hand it to the unit's accept and
// read unit afterwards (none for a standard unit).
class VisitorInterfaceDfu : public qx_usb::interfaces::VisitorInterface
{
public:
    VisitorInterfaceDfu() = default;
    VisitorInterfaceDfu(const VisitorInterfaceDfu&) = default;
    VisitorInterfaceDfu& operator=(const VisitorInterfaceDfu&) = default;
    ~VisitorInterfaceDfu() override = default;

    int visit(UsbInterfaceUnitDfuIf* a_unit) override
    {
        unit = a_unit;
        return 0;
    }

    // Not owned: whoever holds the unit's shared pointer keeps it alive.
    UsbInterfaceUnitDfuIf* unit = nullptr;
};

} // namespace interfaces
} // namespace dfu
} // namespace qx_usb

#endif
