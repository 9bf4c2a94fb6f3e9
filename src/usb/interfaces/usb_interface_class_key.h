/*
 * Pairs an interface class with its subclass as a value that can be compared and ordered, which
 * lets it serve as the key of the factory map.
 */
#ifndef QFT_USB_INTERFACES_USB_INTERFACE_CLASS_KEY_H
#define QFT_USB_INTERFACES_USB_INTERFACE_CLASS_KEY_H

#include <cstdint>

namespace qx_usb
{
namespace interfaces
{

// Chooses the interface factory: interface class, then subclass.
class UsbInterfaceClassKey
{
public:
    UsbInterfaceClassKey() = default;
    // Each argument is cut to its low byte, so 0x1FE is stored as 0xFE.
    UsbInterfaceClassKey(int a_interfaceClass, int a_interfaceSubClass)
        : bInterfaceClass(static_cast<uint8_t>(a_interfaceClass)),
          bInterfaceSubClass(static_cast<uint8_t>(a_interfaceSubClass))
    {
    }

    bool operator==(const UsbInterfaceClassKey& a_other) const
    {
        return bInterfaceClass == a_other.bInterfaceClass && bInterfaceSubClass == a_other.bInterfaceSubClass;
    }
    bool operator!=(const UsbInterfaceClassKey& a_other) const
    {
        return !(*this == a_other);
    }
    bool operator<(const UsbInterfaceClassKey& a_other) const
    {
        // The subclass counts only between equal classes: class 3, subclass 9 sorts before class
        // 8, subclass 1. Equal keys are not less either way, as std::map requires.
        return bInterfaceClass < a_other.bInterfaceClass ||
               (bInterfaceClass == a_other.bInterfaceClass && bInterfaceSubClass < a_other.bInterfaceSubClass);
    }

    uint8_t bInterfaceClass = 0;
    uint8_t bInterfaceSubClass = 0;
};

} // namespace interfaces
} // namespace qx_usb

#endif
