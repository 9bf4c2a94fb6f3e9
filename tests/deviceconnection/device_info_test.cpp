/*
 * Checks what a new TDeviceInfo holds and which of its fields the comparison looks at. The first
 * test reads a fresh entry field by field. The second fills one base entry, then compares changed
 * copies with it, so that a different result can come only from the change just made. It asks both
 * == and != each time, which shows when the two operators disagree.
 */
#include <gtest/gtest.h>

#include "deviceconnection/device_info.h"

namespace
{

TEST(DeviceInfo, NewEntryIsEmptyAndNotIdentified)
{
    const TDeviceInfo oInfo;
    EXPECT_TRUE(oInfo.m_oPort.isEmpty());
    EXPECT_EQ(oInfo.m_ui32MagicNumber, 0u);
    EXPECT_EQ(oInfo.m_oDeviceID, CDeviceID(0, 0, 0));
    EXPECT_EQ(oInfo.m_ui32ExtendedDeviceID, 0u);
    EXPECT_EQ(oInfo.m_oHardwareVersion, NFirmware::CVersion());
    EXPECT_EQ(oInfo.m_oFirmwareVersion, NFirmware::CVersion());
    EXPECT_EQ(oInfo.m_oBootloaderVersion, NFirmware::CVersion());
    EXPECT_EQ(oInfo.m_ui8UsbDeviceAddress, 0);
    EXPECT_EQ(oInfo.m_ui16UsbProductID, 0);
}

TEST(DeviceInfo, EqualityIgnoresOnlyTheUsbFields)
{
    TDeviceInfo oBase;
    oBase.m_oPort = QStringLiteral("ttyUSB0");
    oBase.m_ui32MagicNumber = 0x51584657;
    oBase.m_oDeviceID = CDeviceID(1, 2, 3);
    oBase.m_ui32ExtendedDeviceID = 4;
    oBase.m_oHardwareVersion = NFirmware::CVersion(1, 0, 0, 0);
    oBase.m_oFirmwareVersion = NFirmware::CVersion(2, 0, 0, 0);
    oBase.m_oBootloaderVersion = NFirmware::CVersion(3, 0, 0, 0);

    // Address 9 and product ID 3 differ from the 0 the base still has, yet the entries must count
    // as equal.
    TDeviceInfo oUsb = oBase;
    oUsb.m_ui8UsbDeviceAddress = 9;
    oUsb.m_ui16UsbProductID = 3;
    EXPECT_TRUE(oUsb == oBase);
    EXPECT_FALSE(oUsb != oBase);

    // One change per compared field: a field left out of the comparison fails in its own round.
    const std::function<void(TDeviceInfo&)> aoChanges[] = {
        [](TDeviceInfo& a_ro) { a_ro.m_oPort = QStringLiteral("ttyUSB1"); },
        [](TDeviceInfo& a_ro) { a_ro.m_ui32MagicNumber = 0x5158424C; },
        [](TDeviceInfo& a_ro) { a_ro.m_oDeviceID = CDeviceID(1, 2, 4); },
        [](TDeviceInfo& a_ro) { a_ro.m_ui32ExtendedDeviceID = 5; },
        [](TDeviceInfo& a_ro) { a_ro.m_oHardwareVersion = NFirmware::CVersion(1, 0, 0, 1); },
        [](TDeviceInfo& a_ro) { a_ro.m_oFirmwareVersion = NFirmware::CVersion(2, 0, 1, 0); },
        [](TDeviceInfo& a_ro) { a_ro.m_oBootloaderVersion = NFirmware::CVersion(3, 1, 0, 0); },
    };
    for (const auto& roChange : aoChanges)
    {
        // A fresh copy per round: changes that piled up would hide a field that is not compared.
        TDeviceInfo oOther = oBase;
        roChange(oOther);
        EXPECT_FALSE(oOther == oBase);
        EXPECT_TRUE(oOther != oBase);
    }
}

} // namespace
