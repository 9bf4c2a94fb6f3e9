#ifndef QFT_USB_LIBUSB_FUNCTIONAL_DESCRIPTOR_WALK_H
#define QFT_USB_LIBUSB_FUNCTIONAL_DESCRIPTOR_WALK_H

#include "usb/dfu/functional_descriptor.h"

namespace qx_usb
{
namespace libusb
{

// Looks for the DFU functional descriptor (type 0x21) among the
// class-specific descriptors that libusb hands out as an interface's extra
// bytes. 0 when one was found and copied into a_descriptor, 1 when not.
// Nothing past the a_length bytes is read; a descriptor
// too short for the transfer size counts as not found, and the DFU version
// is taken only from one long enough to hold it (DFU 1.0 descriptors end
// before it; the field then keeps its value).
int findFunctionalDescriptor(const unsigned char* a_extra, int a_length,
                             qx_usb::dfu::descriptors::FunctionalDescriptorData& a_descriptor);

} // namespace libusb
} // namespace qx_usb

#endif
