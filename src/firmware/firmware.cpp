/*
 * Combines checks on the stored header with the two checks a subclass supplies. setHeader and
 * validate both write the valid flag, so the later call decides it; isCompatible reads only the
 * header and leaves the flag alone.
 */
#include "firmware/firmware.h"

namespace NFirmware
{

CFirmware::CFirmware() : header(), valid(false)
{
}

CFirmware::CFirmware(const CFirmware& a_roOther) : header(), valid(false)
{
    Q_UNUSED(a_roOther);
}

CFirmware::~CFirmware()
{
}

bool CFirmware::setHeader(const CHeader& a_roHeader)
{
    header = a_roHeader;
    valid = true;
    return true;
}

quint32 CFirmware::validate()
{
    const quint32 ui32Result = verify();
    valid = (ui32Result == 1);
    return ui32Result;
}

bool CFirmware::isCompatible(quint32 a_ui32FlashStartAddress, const CDeviceID& a_roDeviceId) const
{
    if (!header.isMagic(MAGIC_QXFW))
        return false;
    if (header.getDeviceID() != a_roDeviceId)
        return false;
    if (header.getFlashStartAddress() != a_ui32FlashStartAddress)
        return false;
    // The virtual test comes last, so an override is reached only when magic, device and address
    // already match.
    return isTargetCompatible(a_ui32FlashStartAddress, a_roDeviceId);
}

bool CFirmware::isFlashStartAddress(quint32 a_ui32Address) const
{
    return header.getFlashStartAddress() == a_ui32Address;
}

quint32 CFirmware::getBinaryStartAddress() const
{
    return header.getBinaryStartAddress();
}

} // namespace NFirmware
