/*
 * Checks a device id of family, number and manufacturer: its 4-byte form, its comparison, its
 * reading from dotted text and the display name built from name tables. The two helpers supply the
 * buffers, one a writable copy of the text, the other a name buffer sized from the id's own
 * length. A display name is made of table names joined by blanks, so a caller asks for the length
 * first and then passes a buffer with its size. The limit tests fill their buffers with a marker
 * beforehand, which tells untouched bytes from written ones.
 */
#include "firmware/device_id.h"

#include "common/message_capture.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// fromString gets a writable copy, so whatever it does to its argument, the literal in the test
// case stays intact. The vector takes the characters without a NUL, hence the one added by hand.
bool readDeviceId(CDeviceID& a_roId, const std::string& a_rsText)
{
    std::vector<char> acText(a_rsText.begin(), a_rsText.end());
    acText.push_back('\0');
    return a_roId.fromString(acText.data(), ".");
}

// The display name written into a buffer of exactly length + 1 bytes, as
// the callers allocate it.
std::string displayName(const CDeviceID& a_roId, quint32* a_pui32Result = nullptr)
{
    const quint8 ui8Length = a_roId.getDeviceIDStringLength();
    // The extra byte is for the NUL. Length plus 1 is passed on as a quint8, so this works for
    // lengths up to 254.
    std::vector<char> acBuffer(ui8Length + 1u, 'x');
    const quint32 ui32Result = a_roId.getDeviceIDString(acBuffer.data(), static_cast<quint8>(ui8Length + 1));
    if (a_pui32Result != nullptr)
        *a_pui32Result = ui32Result;
    return std::string(acBuffer.data());
}

} // namespace

TEST(DeviceId, SerializesAndParses)
{
    const CDeviceID oId(5, 0x0102, 7);
    quint8 aui8Bytes[4] = {};
    // The byte order is family, number with its high byte first, manufacturer. A result of 1 means
    // done, 2 means a wrong size.
    ASSERT_EQ(oId.serialize(aui8Bytes, 4), 1u);
    EXPECT_EQ(std::vector<quint8>(aui8Bytes, aui8Bytes + 4), (std::vector<quint8>{0x05, 0x01, 0x02, 0x07}));

    CDeviceID oParsed;
    EXPECT_EQ(oParsed.parse(aui8Bytes, 4), 1u);
    EXPECT_EQ(oParsed, oId);
    EXPECT_EQ(CDeviceID::getSize(), 4u);

    const quint8 aui8Other[5] = {1, 2, 3, 4, 5};
    // The size must be exactly 4: a larger buffer is refused like a smaller one, and a refusal
    // leaves both the object and the buffer as they were.
    for (quint8 ui8Size : {quint8(0), quint8(3), quint8(5)})
    {
        CDeviceID oUntouched(9, 9, 9);
        EXPECT_EQ(oUntouched.parse(aui8Other, ui8Size), 2u);
        EXPECT_EQ(oUntouched, CDeviceID(9, 9, 9));
        quint8 aui8Buffer[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(oUntouched.serialize(aui8Buffer, ui8Size), 2u);
        for (quint8 ui8Byte : aui8Buffer)
            EXPECT_EQ(ui8Byte, 0xEE);
    }
}

TEST(DeviceId, ConstructSetAndCompare)
{
    // This form of initialisation compiles only while the constructor that accepts 0 is not
    // explicit.
    const CDeviceID oZero = 0;
    EXPECT_EQ(oZero, CDeviceID(0, 0, 0));
    CDeviceID oId;
    EXPECT_TRUE(oId.set(1, 0x1234, 3));
    EXPECT_EQ(oId.getFamily(), 1);
    EXPECT_EQ(oId.getNumber(), 0x1234);
    EXPECT_EQ(oId.getManufacturer(), 3);
    CDeviceID oCopy;
    EXPECT_TRUE(oCopy.set(oId));
    EXPECT_EQ(oCopy, oId);

    EXPECT_EQ(CDeviceID(1, 5, 1).compare(CDeviceID(1, 5, 1)), 0);
    // compare goes by family, then number, then manufacturer, and the first difference decides:
    // 2.0.0 is above 1.65535.255.
    EXPECT_EQ(CDeviceID(2, 0, 0).compare(CDeviceID(1, 0xFFFF, 0xFF)), 1);
    EXPECT_EQ(CDeviceID(1, 4, 9).compare(CDeviceID(1, 5, 0)), -1);
    // As a signed 16-bit value 0x8000 would be negative; it has to count as 32768, above 1.
    EXPECT_EQ(CDeviceID(1, 0x8000, 0).compare(CDeviceID(1, 1, 0)), 1);
    EXPECT_EQ(CDeviceID(1, 5, 2).compare(CDeviceID(1, 5, 1)), 1);
    // The single-field comparisons ignore the other two fields, which differ in these three
    // checks.
    EXPECT_EQ(CDeviceID(1, 5, 2).compareFamily(CDeviceID(1, 9, 9)), 0);
    EXPECT_EQ(CDeviceID(1, 5, 2).compareNumber(CDeviceID(0, 9, 0)), -1);
    EXPECT_EQ(CDeviceID(1, 5, 2).compareManufacturer(CDeviceID(0, 0, 0)), 1);
    EXPECT_TRUE(CDeviceID(1, 5, 2) != CDeviceID(1, 5, 3));
}

TEST(DeviceId, FromString)
{
    // Absent parts keep their old value, so "2" gives 2.9.9, and a fourth part is ignored. One
    // part out of range fails the whole text and sets the entire id to 0.0.0. 4294967297 is 2^32 +
    // 1, which would pass as 1 if it were cut to 32 bits.
    struct TCase
    {
        const char* pcText;
        bool bResult;
        CDeviceID oExpected;
    };
    // Every case starts from 9.9.9.
    const TCase aoCases[] = {
        {"1.13.1", true, CDeviceID(1, 13, 1)},
        {"1.70000.1", false, CDeviceID(0, 0, 0)},
        {"2", true, CDeviceID(2, 9, 9)},
        {"", true, CDeviceID(9, 9, 9)},
        {"255.65535.255.77777777", true, CDeviceID(255, 65535, 255)},
        {"1.2.256", false, CDeviceID(0, 0, 0)},
        {"256", false, CDeviceID(0, 0, 0)},
        {"1.-5.1", false, CDeviceID(0, 0, 0)},
        {"1.4294967297.1", false, CDeviceID(0, 0, 0)},
    };
    for (const TCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.pcText);
        CDeviceID oId(9, 9, 9);
        EXPECT_EQ(readDeviceId(oId, roCase.pcText), roCase.bResult);
        EXPECT_EQ(oId, roCase.oExpected);
    }
}

TEST(DeviceId, DisplayNames)
{
    // The length counts a blank after each name: for 1.1.1 that is 9+1 + 3+1 + 3+1 = 18. Numbers
    // beyond a table give UNKNOWN, and an unknown family shows no model part. The double blank in
    // the 3.1.0 text comes from the manufacturer name, which itself ends in a blank.
    struct TCase
    {
        CDeviceID oId;
        const char* pcText;
        quint8 ui8Length;
    };
    const TCase aoCases[] = {
        {CDeviceID(1, 1, 1), "QUILMORAN IGX 850", 18},
        {CDeviceID(1, 16, 1), "QUILMORAN IGX 6-MS", 19},
        {CDeviceID(1, 17, 1), "QUILMORAN IGX UNKNOWN", 22},
        {CDeviceID(0, 5, 1), "QUILMORAN RESERVED ", 20},
        {CDeviceID(7, 1, 9), "UNKNOWN UNKNOWN", 16},
        {CDeviceID(4, 1, 1), "QUILMORAN  Noxa510", 19},
        {CDeviceID(3, 1, 0), "RESERVED  Rotavo 300", 21},
        {CDeviceID(2, 1, 2), "Halvetor Trelin ", 17},
        {CDeviceID(5, 1, 7), "VENTRIA SKARN - DC (ESP)", 25},
        {CDeviceID(5, 4, 8), "UNKNOWN SKARN - UNKNOWN", 24},
        {CDeviceID(255, 0xFFFF, 255), "UNKNOWN UNKNOWN", 16},
    };
    for (const TCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.pcText);
        EXPECT_EQ(roCase.oId.getDeviceIDStringLength(), roCase.ui8Length);
        // Exactly length + 1 bytes: the whole text with its final blank.
        quint32 ui32Result = 0;
        const std::string sFull = displayName(roCase.oId, &ui32Result);
        // Family 0 gets no further blank, so its text has 19 characters although the length says
        // 20.
        EXPECT_EQ(sFull, std::string(roCase.pcText) + (roCase.oId.getFamily() == 0 ? "" : " "));
        EXPECT_EQ(ui32Result, sFull.size());
    }
}

// For family 1 the display name traces the model number against the last
// entry of the model table; a buffer too small writes no trace either.
TEST(DeviceId, DisplayNameTracesFamilyOneModels)
{
    NTestSupport::CMessageCapture oCapture;
    displayName(CDeviceID(1, 16, 1));
    displayName(CDeviceID(1, 17, 1));
    displayName(CDeviceID(2, 1, 1));
    char acBuffer[4];
    CDeviceID(1, 1, 1).getDeviceIDString(acBuffer, sizeof(acBuffer));
    // The whole list is compared, so a trace from family 2 or from the 4-byte buffer, where 18 are
    // needed, would fail too.
    EXPECT_EQ(oCapture.messages(),
        (QStringList {"CDeviceID::getDeviceIDString( .. ) matching  m_ui16Number: 16 , max 16",
            "CDeviceID::getDeviceIDString( .. ) m_ui16Number: 17 , max 16"}));
}

TEST(DeviceId, DisplayNameBufferLimits)
{
    const CDeviceID oId(1, 1, 1);
    const quint8 ui8Length = oId.getDeviceIDStringLength();
    ASSERT_EQ(ui8Length, 18);

    // One below the needed length: nothing written.
    char acBuffer[32];
    std::memset(acBuffer, 'x', sizeof(acBuffer));
    // The result is the length needed, even when nothing is written.
    EXPECT_EQ(oId.getDeviceIDString(acBuffer, ui8Length - 1), 18u);
    for (char cByte : acBuffer)
        EXPECT_EQ(cByte, 'x');
    EXPECT_EQ(oId.getDeviceIDString(acBuffer, 0), 18u);
    EXPECT_EQ(acBuffer[0], 'x');

    // Exactly the needed length: the final blank gives way to the NUL.
    EXPECT_EQ(oId.getDeviceIDString(acBuffer, ui8Length), 18u);
    EXPECT_STREQ(acBuffer, "QUILMORAN IGX 850");
    // Size 18 allows indexes 0 to 17: 17 characters and the NUL.
    EXPECT_EQ(acBuffer[ui8Length], 'x');

    // A larger buffer is not written past the text.
    std::memset(acBuffer, 'x', sizeof(acBuffer));
    EXPECT_EQ(oId.getDeviceIDString(acBuffer, 30), 18u);
    EXPECT_STREQ(acBuffer, "QUILMORAN IGX 850 ");
    // The 18 characters are followed by the NUL at index 18, so 19 is the first untouched byte.
    EXPECT_EQ(acBuffer[19], 'x');

    // The reserved family's extra byte of room stays unused.
    const CDeviceID oReserved(0, 5, 1);
    std::memset(acBuffer, 'x', sizeof(acBuffer));
    EXPECT_EQ(oReserved.getDeviceIDString(acBuffer, 20), 19u);
    EXPECT_STREQ(acBuffer, "QUILMORAN RESERVED ");
    EXPECT_EQ(acBuffer[20], 'x');
}

TEST(DeviceId, AppendNameIsBounded)
{
    char acBuffer[8];
    std::memset(acBuffer, 'x', sizeof(acBuffer));
    // appendName returns the name's length plus 1 for the blank, whatever the room, so the result
    // can exceed what was written. It writes name, blank and NUL and cuts the end to fit: room 8
    // takes all of it, room 4 loses the blank.
    EXPECT_EQ(CDeviceID::appendName(acBuffer, 8, "IGX"), 4);
    EXPECT_STREQ(acBuffer, "IGX ");

    std::memset(acBuffer, 'x', sizeof(acBuffer));
    EXPECT_EQ(CDeviceID::appendName(acBuffer, 4, "IGX"), 4);
    EXPECT_STREQ(acBuffer, "IGX");

    std::memset(acBuffer, 'x', sizeof(acBuffer));
    // Room 3 holds two characters and the NUL, yet the result is 10.
    EXPECT_EQ(CDeviceID::appendName(acBuffer, 3, "QUILMORAN"), 10);
    EXPECT_STREQ(acBuffer, "QU");
    EXPECT_EQ(acBuffer[3], 'x');

    std::memset(acBuffer, 'x', sizeof(acBuffer));
    EXPECT_EQ(CDeviceID::appendName(acBuffer, 1, "IGX"), 4);
    EXPECT_EQ(acBuffer[0], '\0');
    EXPECT_EQ(acBuffer[1], 'x');

    std::memset(acBuffer, 'x', sizeof(acBuffer));
    // Without room, not even the NUL is written.
    EXPECT_EQ(CDeviceID::appendName(acBuffer, 0, "IGX"), 4);
    EXPECT_EQ(acBuffer[0], 'x');
}

TEST(DeviceId, NameTablesEndWithUnknown)
{
    EXPECT_STREQ(CDeviceID::familyNames[1], "IGX");
    // The count is the index of the closing UNKNOWN entry, so the table holds one entry more than
    // its count.
    EXPECT_STREQ(CDeviceID::familyNames[CDeviceID::FAMILY_NAME_COUNT], "UNKNOWN");
    EXPECT_STREQ(CDeviceID::manufacturerNames[0], "RESERVED ");
    EXPECT_STREQ(CDeviceID::manufacturerNames[CDeviceID::MANUFACTURER_NAME_COUNT], "UNKNOWN");
    // The device number is the index into the model table, so an entry inserted in the middle
    // would rename the devices behind it.
    EXPECT_STREQ(CDeviceID::modelNamesFamily1[13], "100");
    EXPECT_STREQ(CDeviceID::modelNamesFamily1[CDeviceID::MODEL_NAME_COUNT_FAMILY1], "UNKNOWN");
    EXPECT_STREQ(CDeviceID::modelNamesFamily2[CDeviceID::MODEL_NAME_COUNT_FAMILY2], "UNKNOWN");
    EXPECT_STREQ(CDeviceID::modelNamesFamily3[1], "300");
    EXPECT_STREQ(CDeviceID::modelNamesFamily4[6], "Noxel");
    EXPECT_STREQ(CDeviceID::modelNamesFamily5[3], "DC");
    EXPECT_STREQ(CDeviceID::modelNamesFamily5[CDeviceID::MODEL_NAME_COUNT_FAMILY5], "UNKNOWN");
}
