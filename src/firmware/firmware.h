#ifndef QFT_FIRMWARE_FIRMWARE_H
#define QFT_FIRMWARE_FIRMWARE_H

#include "firmware/device_id.h"
#include "firmware/header.h"

#include <QtGlobal>

namespace NFirmware
{

// Base of a firmware image object: its header, whether the image checked
// out, and whether it fits a device. Subclasses supply the two checks.
class CFirmware
{
public:
    CFirmware();
    // A copy starts afresh: all-zero header, not valid.
    CFirmware(const CFirmware& a_roOther);
    virtual ~CFirmware();

    // The subclass's own test that the image fits the device.
    virtual bool isTargetCompatible(quint32 a_ui32FlashStartAddress, const CDeviceID& a_roDeviceId) const = 0;
    // The subclass's check of the image; 1 means valid.
    virtual quint32 verify() = 0;

    bool setHeader(const CHeader& a_roHeader);
    // Runs verify; the image is valid when it gives 1.
    quint32 validate();
    // A firmware file ("QXFW") for exactly this device and flash start
    // address, and then the subclass's own test.
    bool isCompatible(quint32 a_ui32FlashStartAddress, const CDeviceID& a_roDeviceId) const;
    bool isFlashStartAddress(quint32 a_ui32Address) const;
    quint32 getBinaryStartAddress() const;

protected:
    CHeader header;
    bool valid;
};

} // namespace NFirmware

#endif
