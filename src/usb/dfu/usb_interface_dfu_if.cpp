/*
 * Loads the DFU functional descriptor into the interface object and publishes that object through
 * an outside variable, which the latest call overwrites.
 */
#include "usb/dfu/usb_interface_dfu_if.h"

#include "usb/interfaces/current_interface.h"

namespace qx_usb
{
namespace dfu
{
namespace interfaces
{

int UsbInterfaceDfuIf::readClassDescriptors(uint16_t a_languageId)
{
    (void)a_languageId;
    // Negative results also become 1.
    return getFunctionalDescriptor(functionalDescriptor) == 0 ? 0 : 1;
}

void UsbInterfaceDfuIf::registerAsCurrent()
{
    qx_usb::interfaces::currentDfuInterface = this;
}

} // namespace interfaces
} // namespace dfu
} // namespace qx_usb
