#ifndef QFT_FIRMWARE_DEVICE_CONSTANTS_H
#define QFT_FIRMWARE_DEVICE_CONSTANTS_H

#include "firmware/device_variant.h"

#include <QtGlobal>

namespace NIgxt
{

// The host's description of the connected device. The host implements it
// for each kind of device it knows; the access-control menu and its key
// dialogs hold a reference to it and never own it, so it must outlive them.
class CDeviceConstants
{
public:
    virtual ~CDeviceConstants() = default;

    // Number of bytes of the device's serial number (its value tag holds
    // that many bytes).
    virtual quint32 getSerialNumberLength() const = 0;
    // The device-variant identity; the reference stays valid while the
    // object lives.
    virtual const CDeviceID& getDeviceID() const = 0;
};

} // namespace NIgxt

#endif
