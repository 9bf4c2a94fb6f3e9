#ifndef QFT_USB_INTERFACES_USB_INTERFACE_IF_H
#define QFT_USB_INTERFACES_USB_INTERFACE_IF_H

#include "usb/interfaces/usb_interface_unit_if.h"

#include <QSharedPointer>

#include <cstdint>
#include <vector>

namespace qx_usb
{
namespace interfaces
{

// One interface of a configuration with its alternate settings (units).
// Inherited virtually, so that a DFU face and a back end share one
// interface.
class UsbInterfaceIf
{
public:
    UsbInterfaceIf() = default;
    UsbInterfaceIf(const UsbInterfaceIf&) = delete;
    UsbInterfaceIf& operator=(const UsbInterfaceIf&) = delete;

    virtual ~UsbInterfaceIf() = default;
    // Part of the hand-over (current_interface.h): a standard interface
    // stores itself in currentStdInterface; a DFU interface stores its DFU
    // face in currentDfuInterface.
    virtual void registerAsCurrent();
    // Reads the class-specific descriptors once all units are read; 0 for
    // an interface that has none. Non-zero leaves the interface out.
    virtual int readClassDescriptors(uint16_t a_languageId);
    // None when there is no such alternate setting.
    virtual QSharedPointer<UsbInterfaceUnitIf> createUnit(uint8_t a_alternateSetting) = 0;

    int unitCount() const
    {
        return static_cast<int>(units.size());
    }

    // 0 when the interface was read, 1 when not.
    int read(uint16_t a_languageId);

    std::vector<QSharedPointer<UsbInterfaceUnitIf>> units;
};

} // namespace interfaces
} // namespace qx_usb

#endif
