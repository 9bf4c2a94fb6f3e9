// The vendor registers behind the "ZOV_CIC" memory and the address stamp.

#include "dfusim/sim_device.h"
#include "raw_host.h"
#include "test_image.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <string>
#include <vector>

using namespace NDfuSim;
using NDfuSimTest::CRawHost;
using NDfuSimTest::CStatus;
using NDfuSimTest::FLASH_START;
using NDfuSimTest::NO_SLEEP;

namespace
{

// The terminating zero is not copied, so "0123456789" gives exactly ten bytes, 0x30 to 0x39. One
// byte more or less would make it a different key.
std::vector<std::uint8_t> bytesOf(const std::string& a_strText)
{
    return std::vector<std::uint8_t>(a_strText.begin(), a_strText.end());
}

// Each test gets a new device with the default configuration, so a session, an unlock or a stamp
// from one test cannot leak into the next. The host starts on alternate setting 1, the Cic memory,
// where register numbers serve as addresses.
class DfuSimCic : public ::testing::Test
{
protected:
    DfuSimCic() : m_oHost(m_oDevice) { m_oHost.m_iAlternateSetting = 1; }

    // Reads back the same register the key is written to: 0 while no session is open, 1 once it
    // is. A reply that is not exactly one byte gives -1, so a failed read cannot pass for a closed
    // session.
    int sessionStatus()
    {
        const std::vector<std::uint8_t> oValue = m_oHost.readRegister(E_CIC_SESSION_KEY, 1, NO_SLEEP);
        return oValue.size() == 1 ? oValue[0] : -1;
    }
    // The state and status an unlock with these bytes leaves.
    CStatus unlock(const std::vector<std::uint8_t>& a_roHeader)
    {
        // The result of the write is dropped on purpose, because the GETSTATUS below tells both
        // outcomes apart. A refused header leaves the device in dfuERROR, so the caller has to
        // send clearStatus before its next request.
        m_oHost.writeRegister(E_CIC_UNLOCK_DOWNLOAD, a_roHeader, NO_SLEEP);
        CStatus oStatus;
        m_oHost.getStatus(&oStatus);
        return oStatus;
    }

    // Must stay declared before m_oHost: members are constructed in this order and destroyed in
    // reverse, and the host is built on the device.
    CDfuSimDevice m_oDevice;
    CRawHost m_oHost;
};

} // namespace

TEST_F(DfuSimCic, SessionOpensOnlyWithTheConfiguredKey)
{
    const std::vector<std::uint8_t> oHeader = NDfuSimTest::makeImage(FLASH_START, 8);
    // The unlock register takes the 48 header bytes, not the whole image.
    const std::vector<std::uint8_t> oHeaderBytes(oHeader.begin(), oHeader.begin() + 48);
    EXPECT_EQ(sessionStatus(), 0);

    // Without a session the unlock register refuses access.
    CStatus oStatus = unlock(oHeaderBytes);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_ERROR);
    EXPECT_EQ(oStatus.m_ui8Status, E_STATUS_ERR_VENDOR);
    EXPECT_FALSE(m_oDevice.downloadUnlocked());
    // In dfuERROR a DFU device answers little more than status requests, so without this the key
    // writes below would fail for the wrong reason.
    ASSERT_EQ(m_oHost.clearStatus(), 0);

    // A wrong key, and the right key one byte too long, are taken without
    // an error but open nothing.
    for (const std::string& strKey : {std::string("WRONG-KEY!"), std::string(SIM_SESSION_KEY) + "X",
                                      std::string(SIM_SESSION_KEY).substr(0, 9)})
    {
        // The third key is the first nine characters of the right one, so a comparison that stops
        // at the shorter length would be caught here.
        SCOPED_TRACE(strKey);
        EXPECT_EQ(m_oHost.writeRegister(E_CIC_SESSION_KEY, bytesOf(strKey), NO_SLEEP), E_STATE_DNLOAD_IDLE);
        // The write ended in dfuDNLOAD-IDLE just as it does for the right key. A host therefore
        // learns whether its key was accepted by reading the register back.
        EXPECT_EQ(sessionStatus(), 0);
    }
    EXPECT_EQ(unlock(oHeaderBytes).m_ui8Status, E_STATUS_ERR_VENDOR);
    ASSERT_EQ(m_oHost.clearStatus(), 0);

    EXPECT_EQ(m_oHost.writeRegister(E_CIC_SESSION_KEY, bytesOf(SIM_SESSION_KEY), NO_SLEEP), E_STATE_DNLOAD_IDLE);
    EXPECT_EQ(sessionStatus(), 1);
    // The same bytes were refused twice above, so the open session is what makes the difference.
    // The accepted header is also kept by the device, as the comparison below shows.
    oStatus = unlock(oHeaderBytes);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_IDLE);
    EXPECT_TRUE(m_oDevice.downloadUnlocked());
    EXPECT_TRUE(m_oDevice.unlockHeader() == NDfuSimTest::headerOf(oHeader));
}

TEST_F(DfuSimCic, KeyIsConfigurable)
{
    m_oDevice.configure([](CDfuSimConfig& a_roConfig) { a_roConfig.m_strSessionKey = "0123456789"; });
    // Once another key is configured the default one is an ordinary wrong key: it opens nothing
    // and leaves the device ready for the next write.
    m_oHost.writeRegister(E_CIC_SESSION_KEY, bytesOf(SIM_SESSION_KEY), NO_SLEEP);
    EXPECT_EQ(sessionStatus(), 0);
    m_oHost.writeRegister(E_CIC_SESSION_KEY, bytesOf("0123456789"), NO_SLEEP);
    EXPECT_EQ(sessionStatus(), 1);
}

TEST_F(DfuSimCic, UnlockTakesOnlyAWholeHeaderThatTheDeviceAccepts)
{
    // Written once for the whole test. The session outlives the refused headers and the
    // clearStatus calls, since the last unlock succeeds without a new key.
    m_oHost.writeRegister(E_CIC_SESSION_KEY, bytesOf(SIM_SESSION_KEY), NO_SLEEP);
    std::vector<std::uint8_t> oHeader = NDfuSimTest::makeImage(FLASH_START, 8);
    oHeader.resize(48);

    // One byte short of a header. With a session open the refusal is errFILE, whereas a missing
    // session gives errVENDOR, so the status tells which condition failed.
    std::vector<std::uint8_t> oShort(oHeader.begin(), oHeader.begin() + 47);
    EXPECT_EQ(unlock(oShort).m_ui8Status, E_STATUS_ERR_FILE);
    ASSERT_EQ(m_oHost.clearStatus(), 0);

    // Works on a copy, because the intact header is needed again below. One changed byte at offset
    // 0 is enough for a refusal.
    std::vector<std::uint8_t> oNoMagic = oHeader;
    oNoMagic[0] = 'K';
    EXPECT_EQ(unlock(oNoMagic).m_ui8Status, E_STATUS_ERR_FILE);
    ASSERT_EQ(m_oHost.clearStatus(), 0);

    // The check is an additional condition on a well-formed header. The header for FLASH_START,
    // which the default configuration accepts, is now refused, and one for 0x00100000 passes.
    // Changing the configuration does not close the session.
    m_oDevice.configure([](CDfuSimConfig& a_roConfig) {
        a_roConfig.m_oUnlockCheck = [](const NFirmware::CHeader& a_roHeader) {
            return a_roHeader.getFlashStartAddress() == 0x00100000;
        };
    });
    EXPECT_EQ(unlock(oHeader).m_ui8Status, E_STATUS_ERR_FILE);
    EXPECT_FALSE(m_oDevice.downloadUnlocked());
    ASSERT_EQ(m_oHost.clearStatus(), 0);
    oHeader = NDfuSimTest::makeImage(0x00100000, 8);
    oHeader.resize(48);
    EXPECT_EQ(unlock(oHeader).m_ui8State, E_STATE_IDLE);
    EXPECT_TRUE(m_oDevice.downloadUnlocked());
}

TEST_F(DfuSimCic, RegistersReadLittleEndianValuesAndTheHeaderFromFlash)
{
    EXPECT_EQ(m_oHost.readRegister(E_CIC_UPGRADER_TYPE, 4, NO_SLEEP), (std::vector<std::uint8_t>{'L', 'B', 'X', 'Q'}));
    m_oDevice.configure([](CDfuSimConfig& a_roConfig) {
        a_roConfig.m_ui32UpgraderType = 0x80000001;
        a_roConfig.m_ui8ProcessingStatus = 7;
    });
    // Lowest byte first: 0x80000001 becomes 01 00 00 80. The value differs at its two ends, so a
    // swapped byte order would show as 80 00 00 01.
    EXPECT_EQ(m_oHost.readRegister(E_CIC_UPGRADER_TYPE, 4, NO_SLEEP), (std::vector<std::uint8_t>{1, 0, 0, 0x80}));
    EXPECT_EQ(m_oHost.readRegister(E_CIC_PROCESSING_STATUS, 1, NO_SLEEP), std::vector<std::uint8_t>{7});

    // Erased flash: the header reads all 0xFF and the firmware is corrupted.
    EXPECT_EQ(m_oHost.readRegister(E_CIC_FIRMWARE_HEADER, 48, NO_SLEEP), std::vector<std::uint8_t>(48, 0xFF));
    // The status is a 16-bit value, low byte first, so {2, 0} is 2, the code for corrupted
    // firmware, and {0, 0} further down is 0 for an intact image.
    EXPECT_EQ(m_oHost.readRegister(E_CIC_BOOTLOADER_STATUS, 2, NO_SLEEP), (std::vector<std::uint8_t>{2, 0}));

    const std::vector<std::uint8_t> oImage = NDfuSimTest::makeImage(FLASH_START, 4000);
    m_oDevice.installFlash(FLASH_START, oImage);
    EXPECT_EQ(m_oHost.readRegister(E_CIC_FIRMWARE_HEADER, 48, NO_SLEEP),
              std::vector<std::uint8_t>(oImage.begin(), oImage.begin() + 48));
    EXPECT_EQ(m_oHost.readRegister(E_CIC_BOOTLOADER_STATUS, 2, NO_SLEEP), (std::vector<std::uint8_t>{0, 0}));
    // One flipped byte of the image fails the check.
    m_oDevice.installFlash(FLASH_START + 2000, {static_cast<std::uint8_t>(oImage[2000] ^ 1)});
    // Offset 2000 lies behind the 48 header bytes, so the header is still intact and the failure
    // comes from the check over the image contents. The XOR with 1 guarantees a changed byte
    // whatever was there.
    EXPECT_EQ(m_oHost.readRegister(E_CIC_BOOTLOADER_STATUS, 2, NO_SLEEP), (std::vector<std::uint8_t>{2, 0}));

    // A full read stays in dfuUPLOAD-IDLE; a buffer larger than the register
    // gets a short frame, which ends the upload.
    ASSERT_TRUE(m_oHost.selectRegister(E_CIC_PROCESSING_STATUS, NO_SLEEP));
    std::vector<std::uint8_t> oData;
    // In the DfuSe protocol data blocks count from 2, so block 2 reads at the address pointer
    // itself. The upload does not move the pointer: the second read, with room for 8 bytes, gets
    // the same single byte.
    EXPECT_EQ(m_oHost.upload(2, 1, &oData), 1);
    EXPECT_EQ(m_oHost.getState(), E_STATE_UPLOAD_IDLE);
    EXPECT_EQ(m_oHost.upload(2, 8, &oData), 1);
    EXPECT_EQ(m_oHost.getState(), E_STATE_IDLE);

    // No register behind the pointer, or one that cannot be read.
    for (std::uint8_t ui8Register : {std::uint8_t(7), std::uint8_t(E_CIC_UNLOCK_DOWNLOAD), std::uint8_t(E_CIC_COMMAND)})
    {
        SCOPED_TRACE(static_cast<int>(ui8Register));
        // Selecting succeeds even for 7, because the pointer is checked against the memory's range
        // and not against the list of registers. The refusal comes with the upload.
        ASSERT_TRUE(m_oHost.selectRegister(ui8Register, NO_SLEEP));
        EXPECT_EQ(m_oHost.upload(2, 1), LIBUSB_ERROR_PIPE);
        CStatus oStatus;
        m_oHost.getStatus(&oStatus);
        EXPECT_EQ(oStatus.m_ui8State, E_STATE_ERROR);
        // No session is open in this test, and the unlock register answers errVENDOR here as it
        // does to a write without one. The other two addresses give errTARGET.
        EXPECT_EQ(oStatus.m_ui8Status, ui8Register == E_CIC_UNLOCK_DOWNLOAD ? E_STATUS_ERR_VENDOR : E_STATUS_ERR_TARGET);
        ASSERT_EQ(m_oHost.clearStatus(), 0);
    }
    // Beyond the Cic memory the pointer cannot go.
    EXPECT_FALSE(m_oHost.selectRegister(16, NO_SLEEP));
}

TEST_F(DfuSimCic, BootloaderStatusIsUnknownWhileTheBootProgramChecksTheFirmware)
{
    // The test builds its own device instead of using the fixture's, because the clock and the
    // check time go in through the constructor's configuration. The clock is declared first so
    // that it outlives the device that reads it.
    NDfuSimTest::CManualClock oClock;
    CDfuSimConfig oConfig;
    oConfig.m_ui32FirmwareCheckMs = 300;
    oClock.install(oConfig);
    CDfuSimDevice oDevice(oConfig);
    oDevice.installFlash(FLASH_START, NDfuSimTest::makeImage(FLASH_START, 100));
    CRawHost oHost(oDevice);
    oHost.m_iAlternateSetting = 1;
    EXPECT_EQ(oHost.readRegister(E_CIC_BOOTLOADER_STATUS, 2, NO_SLEEP), (std::vector<std::uint8_t>{0xFF, 0xFF}));
    // Exactly the configured 300 ms, so the check counts as finished at the limit itself and not
    // one millisecond later.
    oClock.m_ui64Now += 300;
    EXPECT_EQ(oHost.readRegister(E_CIC_BOOTLOADER_STATUS, 2, NO_SLEEP), (std::vector<std::uint8_t>{0, 0}));
    // A configured status takes precedence over the computed one: the image in flash is intact and
    // would give 0.
    oDevice.configure([](CDfuSimConfig& a_roConfig) { a_roConfig.m_iBootloaderStatus = E_BOOTLOADER_OTHER_ERROR; });
    EXPECT_EQ(oDevice.bootloaderStatus(), E_BOOTLOADER_OTHER_ERROR);
}

TEST_F(DfuSimCic, AddressStampIsOneTextForDescriptorTwentyAndRegisterEight)
{
    // A second host on the same device for the standard requests, so that the stamp is seen by two
    // routes, the string descriptor and the register.
    CRawHost oStd(m_oDevice);
    std::vector<std::uint8_t> oData(100);
    // Never stamped: an empty text, and register 8 reads 0.
    EXPECT_EQ(oStd.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0314, oData, LANGUAGE_GERMAN), 2);
    EXPECT_EQ(oData, (std::vector<std::uint8_t>{2, 3}));
    EXPECT_EQ(m_oHost.readRegister(E_CIC_DEVICE_ADDRESS, 1, NO_SLEEP), std::vector<std::uint8_t>{0});

    // SET_DESCRIPTOR in the vendor's form: bLength, 0x02, 0x00, character.
    oData = {4, 2, 0, 5};
    EXPECT_EQ(oStd.transfer(0x00, E_STD_SET_DESCRIPTOR, 0x0314, oData, LANGUAGE_GERMAN), 4);
    EXPECT_EQ(m_oDevice.stamp(), std::vector<std::uint16_t>{5});
    oData.assign(100, 0);
    EXPECT_EQ(oStd.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0314, oData, LANGUAGE_GERMAN), 4);
    EXPECT_EQ(oData, (std::vector<std::uint8_t>{4, 3, 5, 0}));
    EXPECT_EQ(m_oHost.readRegister(E_CIC_DEVICE_ADDRESS, 1, NO_SLEEP), std::vector<std::uint8_t>{5});

    // Register 8 writes the same stamp.
    EXPECT_EQ(m_oHost.writeRegister(E_CIC_DEVICE_ADDRESS, {7}, NO_SLEEP), E_STATE_DNLOAD_IDLE);
    oData.assign(100, 0);
    // Read in English although the earlier stamp was written in German: the text does not depend
    // on the language.
    EXPECT_EQ(oStd.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0314, oData, LANGUAGE_ENGLISH_US), 4);
    EXPECT_EQ(oData, (std::vector<std::uint8_t>{4, 3, 7, 0}));

    // Two characters: the register cannot show them.
    oData = {6, 2, 0, 1, 0, 2};
    EXPECT_EQ(oStd.transfer(0x00, E_STD_SET_DESCRIPTOR, 0x0314, oData, LANGUAGE_GERMAN), 6);
    // The register reads 0 here just as it does for a device without a stamp, so 0 alone does not
    // prove that the stamp is empty.
    EXPECT_EQ(m_oHost.readRegister(E_CIC_DEVICE_ADDRESS, 1, NO_SLEEP), std::vector<std::uint8_t>{0});

    // Malformed or misplaced writes are refused and change nothing.
    for (const std::vector<std::uint8_t>& roBad : {std::vector<std::uint8_t>{4, 3, 5, 0}, std::vector<std::uint8_t>{6, 2, 0, 5},
                                                  std::vector<std::uint8_t>{3, 2, 0}, std::vector<std::uint8_t>{}})
    {
        // In turn: type byte 3 instead of 2, a length of 6 with only four bytes sent, half a
        // character, and no data at all. The copy is needed because transfer works on a buffer it
        // may change.
        oData = roBad;
        EXPECT_EQ(oStd.transfer(0x00, E_STD_SET_DESCRIPTOR, 0x0314, oData, LANGUAGE_GERMAN), LIBUSB_ERROR_PIPE);
    }
    oData = {4, 2, 0, 9};
    // A well-formed stamp sent to index 0x13, which is 19, so the index alone causes the refusal.
    EXPECT_EQ(oStd.transfer(0x00, E_STD_SET_DESCRIPTOR, 0x0313, oData, LANGUAGE_GERMAN), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(m_oDevice.stamp(), (std::vector<std::uint16_t>{1, 2}));

    // The running firmware keeps the stamp in the same place.
    m_oDevice.plugIn(E_MODE_FIRMWARE, 9);
    oData = {4, 2, 0, 9};
    EXPECT_EQ(oStd.transfer(0x00, E_STD_SET_DESCRIPTOR, 0x0314, oData, LANGUAGE_GERMAN), 4);
    EXPECT_EQ(m_oDevice.stamp(), std::vector<std::uint16_t>{9});
}
