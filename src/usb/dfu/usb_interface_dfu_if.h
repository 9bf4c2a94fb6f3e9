#ifndef QFT_USB_DFU_USB_INTERFACE_DFU_IF_H
#define QFT_USB_DFU_USB_INTERFACE_DFU_IF_H

#include "usb/dfu/functional_descriptor.h"
#include "usb/interfaces/usb_interface_if.h"

#include <cstdint>

namespace qx_usb
{
namespace dfu
{
namespace interfaces
{

// The DFU face of an interface (class 0xFE, subclass 0x01). A back end
// derives from it and from its own interface class; both inherit
// UsbInterfaceIf virtually, so the final class has to name the overrides of
// readClassDescriptors and registerAsCurrent it wants (this class's).
class UsbInterfaceDfuIf : public virtual qx_usb::interfaces::UsbInterfaceIf
{
public:
    UsbInterfaceDfuIf() = default;

    // Fills functionalDescriptor through getFunctionalDescriptor: 0 when the
    // descriptor was found, 1 when not (the tree reader then leaves the
    // interface out). The language id is not used.
    int readClassDescriptors(uint16_t a_languageId) override;
    // Stores this face in currentDfuInterface (see current_interface.h).
    void registerAsCurrent() override;
    // 0 when a DFU functional descriptor was found and copied, 1 when not.
    virtual int getFunctionalDescriptor(qx_usb::dfu::descriptors::FunctionalDescriptorData& a_descriptor) = 0;

    // Written once while the tree is read; read-only afterwards. Holders
    // take the transfer size and the detach time-out from here.
    qx_usb::dfu::descriptors::FunctionalDescriptorData functionalDescriptor;
};

} // namespace interfaces
} // namespace dfu
} // namespace qx_usb

#endif
