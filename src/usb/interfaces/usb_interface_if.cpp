#include "usb/interfaces/usb_interface_if.h"

#include "usb/interfaces/current_interface.h"

namespace qx_usb
{
namespace interfaces
{

void UsbInterfaceIf::registerAsCurrent()
{
    currentStdInterface = this;
}

int UsbInterfaceIf::readClassDescriptors(uint16_t a_languageId)
{
    (void)a_languageId;
    return 0;
}

int UsbInterfaceIf::read(uint16_t a_languageId)
{
    units.clear();
    // bAlternateSetting is one byte, so there are at most 256 settings; the
    // bound also stops a back end that never runs out of units.
    for (unsigned index = 0; index <= 0xFF; ++index)
    {
        QSharedPointer<UsbInterfaceUnitIf> unit = createUnit(static_cast<uint8_t>(index));
        if (unit.isNull())
        {
            if (index == 0)
            {
                return 1;
            }
            break;
        }
        if (unit->read(a_languageId) == 0)
        {
            units.push_back(unit);
        }
    }
    return readClassDescriptors(a_languageId) == 0 ? 0 : 1;
}

} // namespace interfaces
} // namespace qx_usb
