/*
 * Checks when CFirmware accepts a flash address and device ID, and how its valid flag moves. Each
 * test loads a header into a subclass with scripted answers, then queries it or runs validate().
 * Because the subclass counts its target checks, a test can tell a refusal by the subclass from
 * one made earlier in the base class.
 */
#include "firmware/firmware.h"

#include <gtest/gtest.h>

using NFirmware::CFirmware;
using NFirmware::CHeader;

namespace
{

// A firmware whose own checks are scripted and counted.
class CScriptedFirmware : public CFirmware
{
public:
    bool isTargetCompatible(quint32, const CDeviceID&) const override
    {
        ++m_iTargetChecks;
        return m_bTargetCompatible;
    }
    quint32 verify() override { return m_ui32VerifyResult; }

    bool isValid() const { return valid; }
    const CHeader& heldHeader() const { return header; }

    // Mutable because isTargetCompatible() is const yet has to count its calls.
    mutable int m_iTargetChecks = 0;
    bool m_bTargetCompatible = true;
    // validate() hands this code back; 1 leaves the firmware valid, while 3 clears the flag.
    quint32 m_ui32VerifyResult = 1;
};

CHeader firmwareHeader(quint32 a_ui32Magic)
{
    CHeader oHeader(a_ui32Magic, 0x30000, 0x08030000, 48, 1000, 0x12345678, 0);
    oHeader.setDeviceID(CDeviceID(1, 5, 1));
    oHeader.setSoftwareVersionNumber(NFirmware::CVersion(1, 2, 3, 4));
    return oHeader;
}

} // namespace

TEST(Firmware, CompatibleOnlyForItsFirmwareDeviceAndAddress)
{
    CScriptedFirmware oFirmware;
    oFirmware.setHeader(firmwareHeader(NFirmware::MAGIC_QXFW));
    EXPECT_TRUE(oFirmware.isCompatible(0x30000, CDeviceID(1, 5, 1)));
    EXPECT_EQ(oFirmware.m_iTargetChecks, 1);

    oFirmware.m_bTargetCompatible = false;
    EXPECT_FALSE(oFirmware.isCompatible(0x30000, CDeviceID(1, 5, 1)));
    // The count going from 1 to 2 shows that this refusal came from the subclass.
    EXPECT_EQ(oFirmware.m_iTargetChecks, 2);

    // Each mismatch refuses before the subclass is asked.
    oFirmware.m_bTargetCompatible = true;
    // One property is off at a time: the address by one, then the manufacturer, then the device
    // number.
    EXPECT_FALSE(oFirmware.isCompatible(0x30001, CDeviceID(1, 5, 1)));
    EXPECT_FALSE(oFirmware.isCompatible(0x30000, CDeviceID(1, 5, 7)));
    EXPECT_FALSE(oFirmware.isCompatible(0x30000, CDeviceID(1, 6, 1)));
    EXPECT_EQ(oFirmware.m_iTargetChecks, 2);

    for (quint32 ui32Magic : {NFirmware::MAGIC_QXBL, NFirmware::MAGIC_BLUP, NFirmware::MAGIC_QXMF, 0u})
    {
        // A fresh object per magic, so the count must still be 0 after the refusal.
        CScriptedFirmware oOther;
        oOther.setHeader(firmwareHeader(ui32Magic));
        EXPECT_FALSE(oOther.isCompatible(0x30000, CDeviceID(1, 5, 1)));
        EXPECT_EQ(oOther.m_iTargetChecks, 0);
    }
}

TEST(Firmware, ValidityFollowsSetHeaderAndValidate)
{
    CScriptedFirmware oFirmware;
    EXPECT_FALSE(oFirmware.isValid());
    EXPECT_TRUE(oFirmware.heldHeader() == CHeader());

    EXPECT_TRUE(oFirmware.setHeader(firmwareHeader(NFirmware::MAGIC_QXFW)));
    EXPECT_TRUE(oFirmware.isValid());
    EXPECT_TRUE(oFirmware.heldHeader() == firmwareHeader(NFirmware::MAGIC_QXFW));

    oFirmware.m_ui32VerifyResult = 3;
    EXPECT_EQ(oFirmware.validate(), 3u);
    EXPECT_FALSE(oFirmware.isValid());
    oFirmware.m_ui32VerifyResult = 1;
    EXPECT_EQ(oFirmware.validate(), 1u);
    EXPECT_TRUE(oFirmware.isValid());

    EXPECT_TRUE(oFirmware.isFlashStartAddress(0x30000));
    EXPECT_FALSE(oFirmware.isFlashStartAddress(0x20000));
    EXPECT_EQ(oFirmware.getBinaryStartAddress(), 0x08030000u);
}

TEST(Firmware, ACopyStartsWithoutHeader)
{
    CScriptedFirmware oFirmware;
    oFirmware.setHeader(firmwareHeader(NFirmware::MAGIC_QXFW));
    // The implicit copy constructor runs that of CFirmware, which leaves header and flag at their
    // defaults, so a copy needs its own setHeader() before it can be compatible.
    const CScriptedFirmware oCopy(oFirmware);
    EXPECT_TRUE(oCopy.heldHeader() == CHeader());
    EXPECT_FALSE(oCopy.isValid());
    EXPECT_FALSE(oCopy.isCompatible(0x30000, CDeviceID(1, 5, 1)));
}
