// Restarts of the simulated device: detach, USB reset and the boot
// program's start command, each under a new bus address.

#include "dfusim/sim_device.h"
#include "raw_host.h"
#include "test_image.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <string>
#include <vector>

using namespace NDfuSim;
using NDfuSimTest::CManualClock;
using NDfuSimTest::CRawHost;
using NDfuSimTest::FLASH_START;
using NDfuSimTest::NO_SLEEP;

namespace
{

// Takes the simulated device through detaches, bus resets, start commands and unplugging, and
// checks which program comes back, at which address and when. A test calls build() first, since it
// creates the device and the host that talks to it. The device's handler collects a note of each
// restart in m_oNotes, while the old program may still answer until its disconnect delay is over.
// Time stands still unless a test moves m_oClock, and a due change is then seen at the next
// request or after update(). A host from handle() dies with its connection, whereas m_poHost
// reaches whatever is plugged in.
class DfuSimReenumeration : public ::testing::Test
{
protected:
    void build(EMode a_eMode, std::uint8_t a_ui8Address, CDfuSimConfig a_oConfig = CDfuSimConfig())
    {
        // The clock functions have to be in the configuration before it is moved into the device.
        // A second build() in one test drops the old notes, but the clock runs on from where it
        // stood.
        m_oClock.install(a_oConfig);
        m_oNotes.clear();
        m_poDevice = std::make_unique<CDfuSimDevice>(std::move(a_oConfig), a_eMode, a_ui8Address);
        m_poDevice->setReenumerationHandler([this](const CReenumeration& a_roNote) { m_oNotes.push_back(a_roNote); });
        m_poHost = std::make_unique<CRawHost>(*m_poDevice);
    }
    // A host handle on the device as it is now.
    CRawHost handle(int a_iAlternateSetting = 0)
    {
        CRawHost oHost(*m_poDevice);
        // Tied to this connection number, the host gets LIBUSB_ERROR_NO_DEVICE after a restart
        // instead of silently talking to the next program.
        oHost.m_ui32Connection = m_poDevice->connection();
        oHost.m_iAlternateSetting = a_iAlternateSetting;
        return oHost;
    }
    void stampDescriptor(std::uint8_t a_ui8Address)
    {
        // The value 0x0314 selects descriptor type 3, a string, with index 0x14 = 20; the index
        // field carries the language. The address is the last byte of the data. A failing ASSERT
        // leaves just this helper, not the calling test.
        std::vector<std::uint8_t> oData = {4, 2, 0, a_ui8Address};
        ASSERT_EQ(m_poHost->transfer(0x00, E_STD_SET_DESCRIPTOR, 0x0314, oData, LANGUAGE_GERMAN), 4);
    }

    // The installed functions keep the address of this clock, so it is declared before the device
    // and destroyed after it.
    CManualClock m_oClock;
    std::unique_ptr<CDfuSimDevice> m_poDevice;
    std::unique_ptr<CRawHost> m_poHost;
    std::vector<CReenumeration> m_oNotes;
};

} // namespace

TEST_F(DfuSimReenumeration, DetachOfTheRunningFirmwareBringsUpTheBootProgramElsewhere)
{
    build(E_MODE_FIRMWARE, 5);
    stampDescriptor(5);
    // Taken before the detach, so that it holds the number of the connection about to end.
    CRawHost oOld = handle();
    EXPECT_EQ(oOld.detach(1000), 0);

    ASSERT_EQ(m_oNotes.size(), 1u);
    const CReenumeration& roNote = m_oNotes[0];
    EXPECT_EQ(roNote.m_eCause, E_CAUSE_DETACH);
    EXPECT_EQ(roNote.m_ui8OldAddress, 5);
    EXPECT_EQ(roNote.m_ui8NewAddress, 6);
    EXPECT_EQ(roNote.m_eOldMode, E_MODE_FIRMWARE);
    EXPECT_EQ(roNote.m_eNewMode, E_MODE_BOOT);
    EXPECT_EQ(roNote.m_ui32NewConnection, roNote.m_ui32OldConnection + 1);
    // The queue is filled besides the handler, and taking the notes empties it.
    EXPECT_EQ(m_poDevice->takeReenumerations().size(), 1u);
    EXPECT_TRUE(m_poDevice->takeReenumerations().empty());

    // The old handle is dead; the device shows up in DFU mode.
    EXPECT_EQ(oOld.getStatus(), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(m_poDevice->busAddress(), 6);
    EXPECT_EQ(m_poDevice->mode(), E_MODE_BOOT);
    EXPECT_EQ(m_poDevice->connection(), roNote.m_ui32NewConnection);
    // The protocol byte of the first interface: 18 bytes of device descriptor, 9 of configuration
    // descriptor, then offset 7 in the interface descriptor, 34 in all.
    EXPECT_EQ(m_poDevice->descriptors()[18 + 9 + 7], DFU_PROTOCOL_DFU_MODE);
    EXPECT_EQ(m_poDevice->descriptors(E_MODE_FIRMWARE)[18 + 9 + 7], DFU_PROTOCOL_RUNTIME);

    // The boot program reports the stamp the firmware was given.
    CRawHost oNew = handle(1);
    EXPECT_EQ(oNew.statusState(), E_STATE_IDLE);
    // The register gives the stamped 5, although the device now sits at bus address 6: the stamp
    // outlives the restart and does not follow the bus.
    EXPECT_EQ(oNew.readRegister(E_CIC_DEVICE_ADDRESS, 1, NO_SLEEP), std::vector<std::uint8_t>{5});
    EXPECT_EQ(m_poDevice->events(),
              (std::vector<std::string>{"connect firmware 5", "disconnect 5", "connect boot 6"}));
}

TEST_F(DfuSimReenumeration, DeviceThatDetachesAtOnceStallsTheDetach)
{
    CDfuSimConfig oConfig;
    oConfig.m_bDetachStalls = true;
    build(E_MODE_FIRMWARE, 5, oConfig);
    // The host sees a failed request, yet the restart is under way, so a caller can't take the
    // stall as a refusal.
    EXPECT_EQ(m_poHost->detach(1000), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(m_oNotes.size(), 1u);
    m_poDevice->update();
    EXPECT_EQ(m_poDevice->mode(), E_MODE_BOOT);
}

TEST_F(DfuSimReenumeration, WithoutWillDetachTheFirmwareWaitsForAResetWithinTheTimeout)
{
    CDfuSimConfig oConfig;
    // Without DFU_ATTR_WILL_DETACH the device doesn't leave the bus by itself; it goes to
    // appDETACH and needs a reset from the host.
    oConfig.m_ui8Attributes = DFU_ATTR_CAN_DOWNLOAD | DFU_ATTR_CAN_UPLOAD | DFU_ATTR_MANIFESTATION_TOLERANT;
    build(E_MODE_FIRMWARE, 5, oConfig);
    EXPECT_EQ(m_poHost->detach(200), 0);
    EXPECT_TRUE(m_oNotes.empty());
    EXPECT_EQ(m_poHost->statusState(), E_STATE_APP_DETACH);
    // The last millisecond inside the time-out of 200; at 200, as tried below, the detach has
    // lapsed.
    m_oClock.m_ui64Now += 199;
    // LIBUSB_ERROR_NOT_FOUND is how libusb says that the device must be enumerated again, so here
    // it stands for a reset that worked.
    EXPECT_EQ(m_poDevice->usbReset(), LIBUSB_ERROR_NOT_FOUND);
    ASSERT_EQ(m_oNotes.size(), 1u);
    EXPECT_EQ(m_oNotes[0].m_eNewMode, E_MODE_BOOT);

    // Too late: the firmware has given the detach up, and a reset just
    // restarts it.
    build(E_MODE_FIRMWARE, 5, oConfig);
    EXPECT_EQ(m_poHost->detach(200), 0);
    m_oClock.m_ui64Now += 200;
    EXPECT_EQ(m_poHost->statusState(), E_STATE_APP_IDLE);
    EXPECT_EQ(m_poDevice->usbReset(), LIBUSB_ERROR_NOT_FOUND);
    ASSERT_EQ(m_oNotes.size(), 1u);
    EXPECT_EQ(m_oNotes[0].m_eNewMode, E_MODE_FIRMWARE);
    EXPECT_EQ(m_oNotes[0].m_ui8NewAddress, 6);
}

TEST_F(DfuSimReenumeration, ResetRestartsTheBootProgramWithItsSessionClosed)
{
    build(E_MODE_BOOT, 9);
    CRawHost oOld = handle(1);
    std::vector<std::uint8_t> oKey(SIM_SESSION_KEY, SIM_SESSION_KEY + 10);
    ASSERT_EQ(oOld.writeRegister(E_CIC_SESSION_KEY, oKey, NO_SLEEP), E_STATE_DNLOAD_IDLE);
    // The stamp equals the present bus address 9, so that the read after the reset can tell the
    // two apart once the bus address is 10.
    ASSERT_EQ(oOld.writeRegister(E_CIC_DEVICE_ADDRESS, {9}, NO_SLEEP), E_STATE_DNLOAD_IDLE);
    ASSERT_TRUE(m_poDevice->sessionOpen());

    EXPECT_EQ(m_poDevice->usbReset(oOld.m_ui32Connection), LIBUSB_ERROR_NOT_FOUND);
    // The first reset ended this connection, so the same number no longer finds a device and
    // causes no second restart.
    EXPECT_EQ(m_poDevice->usbReset(oOld.m_ui32Connection), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(oOld.getStatus(), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(m_poDevice->mode(), E_MODE_BOOT);
    EXPECT_EQ(m_poDevice->busAddress(), 10);
    EXPECT_FALSE(m_poDevice->sessionOpen());
    EXPECT_EQ(handle(1).readRegister(E_CIC_DEVICE_ADDRESS, 1, NO_SLEEP), std::vector<std::uint8_t>{9});

    // A chosen address, the wrap at the top, and a reset that fails.
    m_poDevice->setNextBusAddress(127);
    // The first reset uses the chosen address 127, the highest one USB allows; the second goes on
    // from there and wraps to 2.
    m_poDevice->usbReset();
    m_poDevice->usbReset();
    m_poDevice->update();
    EXPECT_EQ(m_poDevice->busAddress(), 2);
    m_poDevice->failNextReset(LIBUSB_ERROR_IO);
    EXPECT_EQ(m_poDevice->usbReset(), LIBUSB_ERROR_IO);
    EXPECT_EQ(m_poDevice->busAddress(), 2);
    // One restart from the reset through the old handle and two from the pair above. The reset
    // with the dead connection and the one made to fail add no note.
    EXPECT_EQ(m_oNotes.size(), 3u);
}

TEST_F(DfuSimReenumeration, ResetCanStartAnIntactFirmware)
{
    CDfuSimConfig oConfig;
    oConfig.m_bResetStartsFirmware = true;
    build(E_MODE_BOOT, 9, oConfig);
    m_poDevice->usbReset();
    m_poDevice->update();
    EXPECT_EQ(m_poDevice->mode(), E_MODE_BOOT); // erased flash: the boot program stays
    EXPECT_EQ(m_poDevice->busAddress(), 10);
    m_poDevice->installFlash(FLASH_START, NDfuSimTest::makeImage(FLASH_START, 256));
    m_poDevice->usbReset();
    m_poDevice->update();
    EXPECT_EQ(m_poDevice->mode(), E_MODE_FIRMWARE);
}

TEST_F(DfuSimReenumeration, StartCommandLeavesTheBootProgramOnlyForAnIntactFirmware)
{
    build(E_MODE_BOOT, 9);
    CRawHost oHost = handle(1);
    // The write itself ends well even though nothing is started; the refusal shows in the boot
    // loader status and in the missing note.
    EXPECT_EQ(oHost.writeRegister(E_CIC_COMMAND, {CIC_COMMAND_START_FIRMWARE}, NO_SLEEP), E_STATE_DNLOAD_IDLE);
    EXPECT_TRUE(m_oNotes.empty());
    EXPECT_EQ(m_poDevice->bootloaderStatus(), E_BOOTLOADER_FIRMWARE_CORRUPTED);
    EXPECT_EQ(oHost.statusState(), E_STATE_IDLE);

    m_poDevice->installFlash(FLASH_START, NDfuSimTest::makeImage(FLASH_START, 256));
    // Done step by step, because writeRegister() would send its own abort after the last poll, and
    // that request would already meet an absent device.
    ASSERT_TRUE(oHost.selectRegister(E_CIC_COMMAND, NO_SLEEP));
    ASSERT_EQ(oHost.dnload(2, {CIC_COMMAND_START_FIRMWARE}), 1);
    // The first GETSTATUS begins the command, the second completes it; the DNLOAD alone starts
    // nothing.
    EXPECT_EQ(oHost.statusState(), E_STATE_DNBUSY);
    // The GETSTATUS that reports the command done is answered; then the
    // device is gone.
    EXPECT_EQ(oHost.statusState(), E_STATE_DNLOAD_IDLE);
    ASSERT_EQ(m_oNotes.size(), 1u);
    EXPECT_EQ(m_oNotes[0].m_eCause, E_CAUSE_START_FIRMWARE);
    EXPECT_EQ(m_oNotes[0].m_eNewMode, E_MODE_FIRMWARE);
    EXPECT_EQ(oHost.abort(), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(m_poDevice->mode(), E_MODE_FIRMWARE);
}

TEST_F(DfuSimReenumeration, BootProgramLingersAfterTheStartCommandAsConfigured)
{
    CDfuSimConfig oConfig;
    oConfig.m_ui32DisconnectDelayMs = 5; // for the other causes
    // For the start command this takes the place of the general delay: the note below says 30, not
    // 5.
    oConfig.m_iStartLingerMs = 30;
    build(E_MODE_BOOT, 9, oConfig);
    m_poDevice->installFlash(FLASH_START, NDfuSimTest::makeImage(FLASH_START, 256));
    CRawHost oHost = handle(1);
    EXPECT_EQ(oHost.writeRegister(E_CIC_COMMAND, {CIC_COMMAND_START_FIRMWARE}, NO_SLEEP), E_STATE_DNLOAD_IDLE);
    ASSERT_EQ(m_oNotes.size(), 1u);
    EXPECT_EQ(m_oNotes[0].m_ui32DisconnectDelayMs, 30u);
    // The write ran without moving the clock, so the 30 ms count from here: at 29 the old
    // connection still serves registers, at 30 it is gone.
    m_oClock.m_ui64Now += 29;
    EXPECT_EQ(oHost.statusState(), E_STATE_IDLE);
    EXPECT_EQ(oHost.readRegister(E_CIC_DEVICE_ADDRESS, 1, NO_SLEEP).size(), 1u);
    m_oClock.m_ui64Now += 1;
    EXPECT_EQ(oHost.getStatus(), LIBUSB_ERROR_NO_DEVICE);
}

TEST_F(DfuSimReenumeration, BootProgramReportingABadVerdictStaysAndArmsItsLateFaults)
{
    CDfuSimConfig oConfig;
    // A fixed verdict, reported whatever the flash holds.
    oConfig.m_iBootloaderStatus = E_BOOTLOADER_FIRMWARE_CORRUPTED;
    build(E_MODE_BOOT, 9, oConfig);
    m_poDevice->installFlash(FLASH_START, NDfuSimTest::makeImage(FLASH_START, 256));
    // Until a start command has been given the fault sleeps, which the first read below proves;
    // always() keeps it from being used up by one hit.
    m_poDevice->addFault(CFault::onRegister(E_CIC_DEVICE_ADDRESS, E_FAULT_STALL).afterStartCommand().always());
    CRawHost oHost = handle(1);
    EXPECT_EQ(oHost.readRegister(E_CIC_DEVICE_ADDRESS, 1, NO_SLEEP).size(), 1u);
    EXPECT_EQ(oHost.writeRegister(E_CIC_COMMAND, {CIC_COMMAND_START_FIRMWARE}, NO_SLEEP), E_STATE_DNLOAD_IDLE);
    // The image is intact, but the boot program goes by what it reports.
    EXPECT_TRUE(m_oNotes.empty());
    EXPECT_EQ(oHost.abort(), 0);
    EXPECT_TRUE(oHost.readRegister(E_CIC_DEVICE_ADDRESS, 1, NO_SLEEP).empty());
    EXPECT_TRUE(oHost.readRegister(E_CIC_DEVICE_ADDRESS, 1, NO_SLEEP).empty());
    EXPECT_EQ(m_poDevice->mode(), E_MODE_BOOT);
}

TEST_F(DfuSimReenumeration, DeviceIsAbsentForTheConfiguredTimes)
{
    CDfuSimConfig oConfig;
    oConfig.m_ui32DisconnectDelayMs = 50;
    oConfig.m_ui32AbsentMs = 100;
    build(E_MODE_FIRMWARE, 20, oConfig);
    // With the detach at time 0, the firmware answers up to 49 ms, is gone at 50, and the boot
    // program appears at 150. The note is there from the start and carries both times.
    ASSERT_EQ(m_poHost->detach(1000), 0);
    ASSERT_EQ(m_oNotes.size(), 1u);
    EXPECT_EQ(m_oNotes[0].m_ui32DisconnectDelayMs, 50u);
    EXPECT_EQ(m_oNotes[0].m_ui32AbsentMs, 100u);

    m_oClock.m_ui64Now += 49;
    EXPECT_EQ(m_poHost->statusState(), E_STATE_APP_DETACH);
    m_oClock.m_ui64Now += 1;
    EXPECT_EQ(m_poHost->getStatus(), LIBUSB_ERROR_NO_DEVICE);
    m_poDevice->update();
    EXPECT_FALSE(m_poDevice->isPresent());
    // While the device is absent a reset finds nothing, unlike the LIBUSB_ERROR_NOT_FOUND of a
    // reset that restarts it.
    EXPECT_EQ(m_poDevice->usbReset(), LIBUSB_ERROR_NO_DEVICE);
    m_oClock.m_ui64Now += 100;
    m_poDevice->update();
    EXPECT_TRUE(m_poDevice->isPresent());
    EXPECT_EQ(m_poDevice->busAddress(), 21);
    // m_poHost is not tied to a connection, so the same object now reaches the boot program.
    EXPECT_EQ(m_poHost->statusState(), E_STATE_IDLE);
}

TEST_F(DfuSimReenumeration, UnplugAndPlugIn)
{
    build(E_MODE_BOOT, 3);
    m_poDevice->unplug();
    EXPECT_EQ(m_poHost->getStatus(), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_FALSE(m_poDevice->isPresent());
    // Mode and address are given by the caller here, so the device comes back at 7 rather than at
    // the address after 3.
    m_poDevice->plugIn(E_MODE_FIRMWARE, 7);
    EXPECT_EQ(m_poHost->statusState(), E_STATE_APP_IDLE);
    EXPECT_EQ(m_poDevice->busAddress(), 7);
}
