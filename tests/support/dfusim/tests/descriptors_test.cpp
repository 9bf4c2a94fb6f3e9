// The descriptor bytes the simulated device shows, checked against the
// USB library's layout parser and the umockdev bed's descriptor reader, so
// that both transports can serve them.

#include "dfusim/sim_descriptors.h"
#include "dfusim/sim_device.h"
#include "raw_host.h"

#include "usb/dfu/dfu_memory.h"
#include "usbmock/descriptors.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <string>
#include <vector>

using namespace NDfuSim;
using NDfuSimTest::CRawHost;
using NDfuSimTest::NO_SLEEP;

namespace
{

// Skips the length and type bytes and takes the low byte of each UTF-16 unit, so {6, 3, 'D', 0,
// 'F', 0} gives "DF". High bytes are dropped, which suits ASCII texts only. The loop test adds to
// the offset rather than subtracting from the size, so an empty descriptor gives an empty text
// instead of wrapping round.
std::string textOf(const std::vector<std::uint8_t>& a_roDescriptor)
{
    std::string strText;
    for (std::size_t uiOffset = 2; uiOffset + 1 < a_roDescriptor.size(); uiOffset += 2)
    {
        strText += static_cast<char>(a_roDescriptor[uiOffset]);
    }
    return strText;
}

} // namespace

TEST(DfuSimDescriptors, DeviceDescriptorCarriesTheVendorAndTheProductOfTheMode)
{
    CDfuSimConfig oConfig;
    // Different products for the two modes, so that a mix-up would show in byte 10.
    oConfig.m_ui16ProductIdFirmware = SIM_PRODUCT_ID_3;
    oConfig.m_ui16ProductIdBoot = SIM_PRODUCT_ID_2;
    // Numbers are stored low byte first: A5 F1 is vendor 0xF1A5 and 00 02 is USB 2.00. The 1, 2, 3
    // near the end are string indexes, and the last byte is the number of configurations.
    EXPECT_EQ(buildDeviceDescriptor(oConfig, E_MODE_BOOT),
              (std::vector<std::uint8_t>{18, 1, 0x00, 0x02, 0, 0, 0, 64, 0xA5, 0xF1, 2, 0, 0x00, 0x01, 1, 2, 3, 1}));
    EXPECT_EQ(buildDeviceDescriptor(oConfig, E_MODE_FIRMWARE)[10], SIM_PRODUCT_ID_3);
    oConfig.m_ui16VendorId = 0x1234;
    // Bytes 8 and 9 hold the vendor, so 0x1234 is split into 0x34 and then 0x12.
    EXPECT_EQ(buildDeviceDescriptor(oConfig, E_MODE_BOOT)[8], 0x34);
    EXPECT_EQ(buildDeviceDescriptor(oConfig, E_MODE_BOOT)[9], 0x12);
}

TEST(DfuSimDescriptors, ConfigurationHoldsTwoDfuAlternateSettingsAndTheFunctionalDescriptorLast)
{
    const CDfuSimConfig oConfig;
    const std::vector<std::uint8_t> oBoot = buildConfigurationDescriptor(oConfig, E_MODE_BOOT);
    // The total length 36 is four descriptors of 9 bytes. In the functional descriptor E8 03 is a
    // detach time-out of 1000 ms, 00 04 a transfer size of 1024 bytes, and 1A 01 the DfuSe version
    // 1.1a.
    const std::vector<std::uint8_t> oExpected = {
        9, 2, 36, 0, 1, 1, 0, 0x80, 50,                // configuration
        9, 4, 0, 0, 0, 0xFE, 0x01, 2, 4,               // alt 0: firmware memory
        9, 4, 0, 1, 0, 0xFE, 0x01, 2, 5,               // alt 1: Cic memory
        9, 0x21, 0x0F, 0xE8, 0x03, 0x00, 0x04, 0x1A, 0x01}; // functional
    EXPECT_EQ(oBoot, oExpected);
    const std::vector<std::uint8_t> oRuntime = buildConfigurationDescriptor(oConfig, E_MODE_FIRMWARE);
    // The interface descriptors start at 9 and 18, and the protocol is byte 7 of each, hence 16
    // and 25. In boot mode both hold 2.
    EXPECT_EQ(oRuntime[16], DFU_PROTOCOL_RUNTIME);
    EXPECT_EQ(oRuntime[25], DFU_PROTOCOL_RUNTIME);

    CDfuSimConfig oSwapped;
    oSwapped.m_bCicFirst = true;
    const std::vector<std::uint8_t> oCicFirst = buildConfigurationDescriptor(oSwapped, E_MODE_BOOT);
    // Byte 8 of each interface descriptor is its string index. With the order swapped, the number
    // of an alternate setting no longer tells which memory it is; its text does.
    EXPECT_EQ(oCicFirst[17], STRING_CIC_MEMORY);
    EXPECT_EQ(oCicFirst[26], STRING_FIRMWARE_MEMORY);
}

TEST(DfuSimDescriptors, UmockdevBedReadsTheBlob)
{
    NUsbMock::CDescriptorLayout oLayout;
    ASSERT_TRUE(NUsbMock::parseDescriptors(buildDescriptors(CDfuSimConfig(), E_MODE_BOOT), oLayout));
    EXPECT_EQ(oLayout.m_ui8NumConfigurations, 1);
    EXPECT_TRUE(oLayout.hasAlternateSetting(1, 0, 0));
    EXPECT_TRUE(oLayout.hasAlternateSetting(1, 0, 1));
    // Two settings and no more, which matches the refusal of SET_INTERFACE with 2 further down.
    EXPECT_FALSE(oLayout.hasAlternateSetting(1, 0, 2));
}

TEST(DfuSimDescriptors, LayoutTextsNameTheTwoMemoriesForTheLayoutParser)
{
    CDfuSimConfig oConfig;
    // Each region is a start address, a sector count and a sector size in bytes. Counts and sizes
    // are padded to three digits, and whole kilobytes are written with K, so 4 sectors of 16384
    // bytes become 004*016K.
    oConfig.m_oFlashRegions = {{0x00030000, 448, 1024}, {0x08004000, 4, 16384}};
    const std::string strFirmware = firmwareLayoutText(oConfig);
    EXPECT_EQ(strFirmware, "@ZOV_FIRMWARE /0x00030000/448*001Kg/0x08004000/004*016Kg");
    EXPECT_EQ(cicLayoutText(oConfig), "@ZOV_CIC /0x00000000/001*016Bg");

    qx_usb::dfu::DfuMemoryZOV oFirmware;
    ASSERT_EQ(oFirmware.parse(strFirmware), 0);
    // The parser tells the memories apart by the name in the text: 1 for the firmware memory, 2
    // for the Cic memory.
    EXPECT_EQ(oFirmware.type, 1);
    ASSERT_EQ(oFirmware.segments.size(), 2u);
    EXPECT_EQ(oFirmware.segments[0].address, 0x00030000u);
    EXPECT_EQ(oFirmware.segments[0].sectorCount, 448);
    // The parser turns the unit back into bytes, 001K into 1024. The B of the Cic memory leaves
    // its 16 as it is.
    EXPECT_EQ(oFirmware.segments[0].sectorSize, 1024);
    EXPECT_EQ(oFirmware.segments[1].sectorSize, 16384);

    qx_usb::dfu::DfuMemoryZOV oCic;
    ASSERT_EQ(oCic.parse(cicLayoutText(oConfig)), 0);
    EXPECT_EQ(oCic.type, 2);
    ASSERT_EQ(oCic.segments.size(), 1u);
    EXPECT_EQ(oCic.segments[0].sectorSize, 16);
}

TEST(DfuSimDescriptors, GetDescriptorRequestsAnswerAsADeviceDoes)
{
    CDfuSimDevice oDevice;
    CRawHost oHost(oDevice);

    std::vector<std::uint8_t> oData(18);
    EXPECT_EQ(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0100, oData, 0), 18);
    EXPECT_EQ(oData, oDevice.deviceDescriptor());

    // The configuration's first 9 bytes, then all of it, as hosts ask.
    oData.assign(9, 0);
    // Cut to the length asked for, without an error. Byte 2 is the low byte of the total length,
    // from which a host learns how much to request next. Asking for 255 bytes then returns just
    // the 36 that exist.
    EXPECT_EQ(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0200, oData, 0), 9);
    EXPECT_EQ(oData[2], 36);
    oData.assign(255, 0);
    EXPECT_EQ(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0200, oData, 0), 36);
    oData.assign(9, 0);
    // The low byte of wValue is the configuration index, and index 1 does not exist.
    EXPECT_EQ(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0201, oData, 0), LIBUSB_ERROR_PIPE);

    oData.assign(100, 0);
    // String 0 is the list of languages, low byte first: 0x0409 for US English and 0x0407 for
    // German. The 0x040C tried below is not in it.
    EXPECT_EQ(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0300, oData, 0), 6);
    EXPECT_EQ(oData, (std::vector<std::uint8_t>{6, 3, 0x09, 0x04, 0x07, 0x04}));

    oData.assign(100, 0);
    // Indexes 4 and 5 are the ones the interface descriptors carry, so this is the way a host gets
    // from an alternate setting to its layout text.
    ASSERT_GT(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0304, oData, LANGUAGE_GERMAN), 0);
    EXPECT_EQ(textOf(oData), "@ZOV_FIRMWARE /0x00030000/448*001Kg");
    oData.assign(100, 0);
    ASSERT_GT(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0305, oData, LANGUAGE_ENGLISH_US), 0);
    EXPECT_EQ(textOf(oData), "@ZOV_CIC /0x00000000/001*016Bg");
    oData.assign(100, 0);
    ASSERT_GT(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0301, oData, LANGUAGE_GERMAN), 0);
    EXPECT_EQ(textOf(oData), "DFU simulator");

    // A language the device does not list, and a string it does not have.
    oData.assign(100, 0);
    EXPECT_EQ(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0304, oData, 0x040C), LIBUSB_ERROR_PIPE);
    oData.assign(100, 0);
    EXPECT_EQ(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0309, oData, LANGUAGE_GERMAN), LIBUSB_ERROR_PIPE);

    // The functional descriptor through the interface.
    oData.assign(9, 0);
    // Request type 0x81 addresses the interface instead of the device, and 0x21 in the high byte
    // is the DFU functional descriptor type.
    EXPECT_EQ(oHost.transfer(0x81, E_STD_GET_DESCRIPTOR, 0x2100, oData, 0), 9);
    EXPECT_EQ(oData, buildFunctionalDescriptor(CDfuSimConfig()));
}

TEST(DfuSimDescriptors, SetInterfaceSelectsTheMemoryOfLaterRequests)
{
    CDfuSimDevice oDevice;
    CRawHost oHost(oDevice);
    // With -1 the register access below goes to the memory that SET_INTERFACE chose, rather than
    // to one set in the host.
    oHost.m_iAlternateSetting = -1;
    std::vector<std::uint8_t> oNone;
    EXPECT_EQ(oHost.transfer(0x01, E_STD_SET_INTERFACE, 1, oNone, 0), 0);
    EXPECT_EQ(oDevice.selectedAlternateSetting(), 1);
    // A refused selection leaves the earlier one in force, as the register access below still
    // reaches the Cic memory.
    EXPECT_EQ(oHost.transfer(0x01, E_STD_SET_INTERFACE, 2, oNone, 0), LIBUSB_ERROR_PIPE);
    EXPECT_FALSE(oDevice.selectAlternateSetting(1, 0));

    // Alternate setting 1 is the Cic memory: the address pointer 9 is a
    // register there.
    EXPECT_TRUE(oHost.selectRegister(E_CIC_UPGRADER_TYPE, NO_SLEEP));
    // Each memory has its own address pointer, so selecting a register does not move the one of
    // the firmware memory.
    EXPECT_EQ(oDevice.addressPointer(E_MEMORY_CIC), 9u);
    EXPECT_EQ(oDevice.addressPointer(E_MEMORY_FIRMWARE), 0u);
}
