#include "deviceconnection/device_info.h"

TDeviceInfo::TDeviceInfo()
    : m_ui32MagicNumber(0)
    , m_oDeviceID(0, 0, 0)
    , m_ui32ExtendedDeviceID(0)
    , m_ui8UsbDeviceAddress(0)
    , m_ui16UsbProductID(0)
{
}

bool TDeviceInfo::operator==(const TDeviceInfo& a_roOther) const
{
    // The USB address and product id say how to reach a device, not which
    // device it is.
    return m_oPort == a_roOther.m_oPort && m_ui32MagicNumber == a_roOther.m_ui32MagicNumber &&
           m_oDeviceID == a_roOther.m_oDeviceID && m_ui32ExtendedDeviceID == a_roOther.m_ui32ExtendedDeviceID &&
           m_oHardwareVersion == a_roOther.m_oHardwareVersion && m_oFirmwareVersion == a_roOther.m_oFirmwareVersion &&
           m_oBootloaderVersion == a_roOther.m_oBootloaderVersion;
}

bool TDeviceInfo::operator!=(const TDeviceInfo& a_roOther) const
{
    return !(*this == a_roOther);
}
