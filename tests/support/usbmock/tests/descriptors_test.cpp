/*
 * Checks that USB descriptor blobs are built, parsed and served correctly. One sample device with
 * two configurations feeds the tests: its description is serialised to bytes, which are then
 * compared directly, parsed into a layout, damaged in several ways, or handed to a table that
 * answers control requests. The expected sizes and offsets follow from that sample, so a change to
 * its interfaces or endpoints shifts the numbers in the tests below.
 */
#include <gtest/gtest.h>

#include "usbmock/descriptors.h"
#include "usbmock/device_handler.h"

using namespace NUsbMock;

namespace
{

// The configuration values are 1 and 7 rather than consecutive, so a mix-up of a configuration's
// index with its value shows up in the tests. The whole blob takes 95 bytes: 18 for the device
// descriptor, 59 for the first configuration and 18 for the second.
CDeviceDescription twoConfigurationDevice()
{
    CDeviceDescription oDevice;
    oDevice.m_ui16VendorId = 0xF055;
    oDevice.m_ui16ProductId = 0x0102;

    CConfigurationDescription oFirst;
    oFirst.m_ui8Value = 1;
    CInterfaceDescription oData;
    oData.m_ui8Number = 0;
    // 0x81 is IN endpoint 1 and 0x02 is OUT endpoint 2; the second field, 0x02, marks both as
    // bulk.
    oData.m_oEndpoints.push_back(CEndpointDescription{0x81, 0x02, 512, 0, {}});
    oData.m_oEndpoints.push_back(CEndpointDescription{0x02, 0x02, 512, 0, {}});
    oFirst.m_oInterfaces.push_back(oData);
    for (std::uint8_t ui8Alt = 0; ui8Alt < 2; ++ui8Alt)
    {
        CInterfaceDescription oDfu;
        oDfu.m_ui8Number = 1;
        oDfu.m_ui8AlternateSetting = ui8Alt;
        oDfu.m_ui8Class = 0xFE;
        oDfu.m_ui8SubClass = 0x01;
        oDfu.m_ui8Protocol = 0x02;
        // Only the last alternate setting carries the extra bytes, which puts them at the very end
        // of the configuration.
        if (ui8Alt == 1)
            oDfu.m_oExtra = buildDfuFunctionalDescriptor(0x0B, 255, 2048);
        oFirst.m_oInterfaces.push_back(oDfu);
    }
    oDevice.m_oConfigurations.push_back(oFirst);

    CConfigurationDescription oSecond;
    oSecond.m_ui8Value = 7;
    oSecond.m_oInterfaces.push_back(CInterfaceDescription());
    oDevice.m_oConfigurations.push_back(oSecond);
    return oDevice;
}

// Builds a standard device-to-host GET_DESCRIPTOR request. The type goes in the high byte of
// wValue and the index in the low byte, so configuration index 1 gives 0x0201.
CSetupPacket getDescriptor(std::uint8_t a_ui8Type, std::uint8_t a_ui8Index, std::uint16_t a_ui16Language,
                           std::uint16_t a_ui16Length)
{
    CSetupPacket oSetup;
    oSetup.m_ui8RequestType = 0x80;
    oSetup.m_ui8Request = 0x06;
    oSetup.m_ui16Value = static_cast<std::uint16_t>((a_ui8Type << 8) | a_ui8Index);
    oSetup.m_ui16Index = a_ui16Language;
    oSetup.m_ui16Length = a_ui16Length;
    return oSetup;
}

} // namespace

TEST(UsbMockDescriptors, ConfigurationCountsLengthsAndInterfaces)
{
    const std::vector<std::uint8_t> oConfig = buildConfigurationDescriptor(twoConfigurationDevice().m_oConfigurations[0]);
    // 9 configuration + 3 * 9 interface + 2 * 7 endpoint + 9 functional
    ASSERT_EQ(oConfig.size(), 9u + 27u + 14u + 9u);
    // wTotalLength is little-endian and covers the whole configuration: 59 is stored as 0x3B,
    // 0x00.
    EXPECT_EQ(oConfig[2] | (oConfig[3] << 8), static_cast<int>(oConfig.size()));
    EXPECT_EQ(oConfig[4], 2) << "two interfaces, one of them with two alternate settings";
    EXPECT_EQ(oConfig[5], 1);
    // The functional descriptor is last, behind alternate setting 1.
    const std::vector<std::uint8_t> oFunctional(oConfig.end() - 9, oConfig.end());
    EXPECT_EQ(oFunctional, (std::vector<std::uint8_t>{9, 0x21, 0x0B, 0xFF, 0x00, 0x00, 0x08, 0x1A, 0x01}));
}

TEST(UsbMockDescriptors, ParsesTheLayoutOfAWellFormedBlob)
{
    const std::vector<std::uint8_t> oBlob = buildDescriptors(twoConfigurationDevice());
    CDescriptorLayout oLayout;
    ASSERT_TRUE(parseDescriptors(oBlob, oLayout));
    EXPECT_EQ(oLayout.m_ui8NumConfigurations, 2);
    ASSERT_EQ(oLayout.m_oConfigurationBlobs.size(), 2u);
    EXPECT_TRUE(oLayout.hasAlternateSetting(1, 1, 1));
    EXPECT_FALSE(oLayout.hasAlternateSetting(1, 0, 1));
    EXPECT_TRUE(oLayout.hasInterface(7, 0));
    EXPECT_FALSE(oLayout.hasInterface(7, 1));
    // Lookups go by configuration value, so 2 is unknown although there are two configurations.
    EXPECT_FALSE(oLayout.hasConfiguration(2));
}

TEST(UsbMockDescriptors, RejectsMalformedBlobsWithoutTouchingTheLayout)
{
    const std::vector<std::uint8_t> oGood = buildDescriptors(twoConfigurationDevice());
    struct CCase
    {
        const char* m_pcName;
        std::vector<std::uint8_t> m_oBlob;
    };
    std::vector<CCase> oCases;
    oCases.push_back({"empty", {}});
    oCases.push_back({"short device descriptor", std::vector<std::uint8_t>(oGood.begin(), oGood.begin() + 17)});
    // The 18 + 59 bytes end cleanly after the first configuration, but the device descriptor still
    // announces two.
    oCases.push_back({"second configuration missing", std::vector<std::uint8_t>(oGood.begin(), oGood.begin() + 18 + 59)});
    oCases.push_back({"cut inside a configuration", std::vector<std::uint8_t>(oGood.begin(), oGood.end() - 3)});
    std::vector<std::uint8_t> oZeroLength = oGood;
    // Offset 27 is the length byte right after the device descriptor and the configuration header.
    // A walk that advances by this length would never move on from a zero.
    oZeroLength[18 + 9] = 0; // first interface descriptor claims length 0
    oCases.push_back({"zero-length descriptor", oZeroLength});
    std::vector<std::uint8_t> oLongTotal = oGood;
    // Raises the low byte from 59 to 255, while only 77 bytes remain from this configuration's
    // start.
    oLongTotal[18 + 2] = 0xFF; // wTotalLength beyond the blob
    oCases.push_back({"wTotalLength too long", oLongTotal});
    std::vector<std::uint8_t> oShortInterface = oGood;
    // Non-zero, so a walk would advance, but less than the 9 bytes an interface descriptor needs.
    oShortInterface[18 + 9] = 4; // an interface descriptor of 4 bytes
    oCases.push_back({"short interface descriptor", oShortInterface});

    for (const CCase& oCase : oCases)
    {
        CDescriptorLayout oLayout;
        // 42 is a marker no sample blob would produce; finding it unchanged shows that a failed
        // parse left this field alone.
        oLayout.m_ui8NumConfigurations = 42;
        EXPECT_FALSE(parseDescriptors(oCase.m_oBlob, oLayout)) << oCase.m_pcName;
        EXPECT_EQ(oLayout.m_ui8NumConfigurations, 42) << oCase.m_pcName;
    }
}

TEST(UsbMockDescriptors, TableAnswersStandardGetDescriptor)
{
    const std::vector<std::uint8_t> oBlob = buildDescriptors(twoConfigurationDevice());
    CDescriptorTable oTable(oBlob);
    oTable.setString(1, u"Mock");
    oTable.setString(1, u"Attrappe", 0x0407);
    std::uint8_t aui8Data[256] = {};
    CTransferResult oResult;

    ASSERT_TRUE(oTable.answer(getDescriptor(0x01, 0, 0, 8), aui8Data, oResult));
    EXPECT_EQ(oResult.m_eStatus, E_STATUS_OK);
    EXPECT_EQ(oResult.m_ui32Length, 8u) << "cut to wLength";
    EXPECT_EQ(aui8Data[1], 0x01);

    // The descriptor index counts from 0 and is independent of the configuration value: index 1
    // returns the configuration with value 7, 9 + 9 = 18 bytes long.
    ASSERT_TRUE(oTable.answer(getDescriptor(0x02, 1, 0, 255), aui8Data, oResult));
    EXPECT_EQ(oResult.m_ui32Length, 18u);
    EXPECT_EQ(aui8Data[5], 7) << "index 1 is the second configuration";

    // String index 0 asks for the language list: a 2-byte header plus two little-endian codes,
    // 0x0409 and 0x0407, makes 6 bytes. The first comes from the setString call without a
    // language.
    ASSERT_TRUE(oTable.answer(getDescriptor(0x03, 0, 0, 255), aui8Data, oResult));
    EXPECT_EQ(std::vector<std::uint8_t>(aui8Data, aui8Data + oResult.m_ui32Length),
              (std::vector<std::uint8_t>{6, 0x03, 0x09, 0x04, 0x07, 0x04}));

    ASSERT_TRUE(oTable.answer(getDescriptor(0x03, 1, 0x0407, 255), aui8Data, oResult));
    EXPECT_EQ(std::vector<std::uint8_t>(aui8Data, aui8Data + oResult.m_ui32Length),
              buildStringDescriptor(u"Attrappe"));

    // A true return means the table dealt with the request, even when the answer is a stall; the
    // status tells success from refusal.
    ASSERT_TRUE(oTable.answer(getDescriptor(0x03, 2, 0x0409, 255), aui8Data, oResult));
    EXPECT_EQ(oResult.m_eStatus, E_STATUS_STALL) << "unknown string";
    ASSERT_TRUE(oTable.answer(getDescriptor(0x02, 2, 0, 255), aui8Data, oResult));
    EXPECT_EQ(oResult.m_eStatus, E_STATUS_STALL) << "no third configuration";

    CSetupPacket oVendor = getDescriptor(0x01, 0, 0, 18);
    // 0xC0 turns the otherwise valid device descriptor request into a vendor request, so the type
    // bits alone must make the table decline it.
    oVendor.m_ui8RequestType = 0xC0;
    EXPECT_FALSE(oTable.answer(oVendor, aui8Data, oResult)) << "not a standard request";
}
