// The user's USB flash roads where the boot program is slow to go or goes
// wrong after the new firmware is in: it answers for a while after the
// start command before it leaves the bus, it stays and its address
// register stalls; and a flash file that is gone when the download starts.
// Whole program, real libusb, the simulated DFU device on the umockdev bus.
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>

#include "dfusim/sim_constants.h"
#include "dialogdriver/dialog_driver.h"
#include "programbed/program_bed.h"

using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;

namespace NFlashRoadTest
{

using namespace NProgramBed;

namespace
{

const QString CLOSING_TEXT = QStringLiteral("Could not flash device, because an error occured");

class FlashRoadUsb : public CProgramBed
{
protected:
    // The installed firmware (older than the file's) and the file.
    void makeFiles()
    {
        m_oOld = makeInstalledFile();
        m_oFile = makeFile("igx4.fwf");
        storeFlashFile(m_oFile.m_oPath);
    }

    // Flashes the device FLASHES times in one run: after every flash the
    // user restarts it into its boot program and searches again. The boot
    // program goes on answering for a_ui32DelayMs after the start command
    // before it restarts into the new firmware.
    void flashRepeatedly(std::uint32_t a_ui32DelayMs)
    {
        makeFiles();
        SDeviceTimings oTimings;
        oTimings.m_iRestartDelayMs = static_cast<int>(a_ui32DelayMs);
        CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12, m_oOld.m_oBytes, oTimings);

        CRoadUser oUser;
        oUser.window("timings", searchShows("DFU_12"), setTimingsTo1000);
        for (int iFlash = 0; iFlash < FLASHES; ++iFlash) {
            const QString oPort = QStringLiteral("DFU_%1").arg(12 + 10 * iFlash);
            oUser.window(QStringLiteral("flash %1").arg(iFlash), searchShows(oPort), pressFlash)
                .modal({CDialogDriver::click(QMessageBox::Yes)})  // "Notice"
                .modal({CDialogDriver::click(QMessageBox::Yes)})  // the install question
                .modal({CDialogDriver::click(QMessageBox::Ok)});  // the outcome
            if (iFlash + 1 < FLASHES) {
                const auto ui8Next = static_cast<std::uint8_t>(12 + 10 * (iFlash + 1));
                oUser.window(QStringLiteral("restart %1").arg(iFlash), searchShows("No port available."),
                             [this, &roDfu, ui8Next](QMainWindow* a_poWindow) {
                                 if (!roDfu.restartInBootProgram(bed(), ui8Next))
                                     CRoadUser::current()->note("restart refused");
                                 triggerAction(a_poWindow, "&Search devices");
                             });
            }
        }
        closeWhenListed(oUser, "No port available.");
        EXPECT_EQ(runProgram(oUser), 0);
        const SRunRecord& roRun = oUser.record();
        EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);
        EXPECT_EQ(countSuccesses(roRun), FLASHES) << describe(roRun);
        EXPECT_TRUE(errorTexts(roRun).isEmpty()) << describe(roRun);
        // The search the window starts after a flash meets no device that
        // is still leaving.
        EXPECT_EQ(countTitled(roRun, "Not responding devices"), 0) << describe(roRun);
        EXPECT_EQ(roRun.boxes().size(), 3 * FLASHES) << describe(roRun);
        EXPECT_EQ(roDfu.sim().eraseCount(), static_cast<std::uint32_t>(FLASHES));
        EXPECT_EQ(roDfu.sim().mode(), NDfuSim::E_MODE_FIRMWARE);
        EXPECT_EQ(roDfu.flash(m_oFile.m_oBytes.size()), m_oFile.m_oBytes);
    }

    static constexpr int FLASHES = 3;
    SFlashFile m_oOld;
    SFlashFile m_oFile;
};

} // namespace

TEST_F(FlashRoadUsb, RestartDelay0)
{
    flashRepeatedly(0);
}

TEST_F(FlashRoadUsb, RestartDelay20)
{
    flashRepeatedly(20);
}

TEST_F(FlashRoadUsb, RestartDelay50)
{
    flashRepeatedly(50);
}

TEST_F(FlashRoadUsb, RestartDelay100)
{
    flashRepeatedly(100);
}

// The boot program stays after the start command (it finds the new
// firmware corrupted) and its address register stalls from then on: the
// search for it cannot look, which is no success.
TEST_F(FlashRoadUsb, StalledAddressRegisterOfABootProgramThatStayedIsNoSuccess)
{
    makeFiles();
    SDeviceTimings oTimings;
    NDfuSim::CFault oStall =
        NDfuSim::CFault::onRegister(NDfuSim::E_CIC_DEVICE_ADDRESS, NDfuSim::E_FAULT_STALL).afterStartCommand().always();
    oStall.m_iRequest = NDfuSim::E_DFU_UPLOAD;
    oTimings.m_oStalls = {oStall};
    CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12, m_oOld.m_oBytes, oTimings, [](NDfuSim::CDfuSimConfig& a_roConfig) {
        a_roConfig.m_iBootloaderStatus = NDfuSim::E_BOOTLOADER_FIRMWARE_CORRUPTED;
    });

    CRoadUser oUser;
    oUser.window("timings", searchShows("DFU_12"), setTimingsTo1000)
        .window("flash", searchShows("DFU_12"), pressFlash)
        .modalWhen(titled("Notice"), {CDialogDriver::click(QMessageBox::Yes)})
        .modalWhen(asksYesOrNo(), {CDialogDriver::click(QMessageBox::Yes)})
        .answerErrorBoxesWithOk();
    // Still in its boot program: listed again.
    closeWhenListed(oUser, "DFU_");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);
    EXPECT_EQ(countSuccesses(roRun), 0) << describe(roRun);
    EXPECT_EQ(errorTexts(roRun),
              (QStringList{QStringLiteral("Error occured during reconnect to bootloader."), CLOSING_TEXT}))
        << describe(roRun);
    EXPECT_EQ(roDfu.sim().mode(), NDfuSim::E_MODE_BOOT);
}

// The file passed its check when the window read it; it is gone when the
// user confirms the install: the device keeps its firmware.
TEST_F(FlashRoadUsb, FlashFileRemovedAfterItsCheckLeavesTheDeviceUntouched)
{
    makeFiles();
    CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12, m_oOld);

    CRoadUser oUser;
    oUser.window("timings", searchShows("DFU_12"), setTimingsTo1000)
        .window("flash", searchShows("DFU_12"), pressFlash)
        .modal({CDialogDriver::click(QMessageBox::Yes)})  // "Notice"
        .modal({[this](QWidget*) {
                    if (!QFile::remove(m_oFile.m_oPath))
                        CRoadUser::current()->note("file not removed");
                },
                CDialogDriver::click(QMessageBox::Yes)})
        .modal({CDialogDriver::click(QMessageBox::Ok)})
        .modal({CDialogDriver::click(QMessageBox::Ok)});
    closeWhenListed(oUser, "DFU_12");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);
    EXPECT_EQ(errorTexts(roRun), (QStringList{QStringLiteral("Could not open flash file for reading"), CLOSING_TEXT}))
        << describe(roRun);
    EXPECT_EQ(countSuccesses(roRun), 0);
    EXPECT_EQ(roDfu.sim().eraseCount(), 0u);
    EXPECT_EQ(roDfu.flash(m_oOld.m_oBytes.size()), m_oOld.m_oBytes);
    EXPECT_EQ(roDfu.sim().mode(), NDfuSim::E_MODE_BOOT);
}

// An IGX1 file and no device listed: the user restarts the device as the
// handler asks, then gives the wait for it up. A Cancel is no failure: the
// window shows no box of its own, and its end steps run.
TEST_F(FlashRoadUsb, CancelWhileConnecting)
{
    SFileOptions oIgx1;
    oIgx1.m_oDevice = CDeviceID(1, 13, 4);
    oIgx1.m_ui32FlashStart = 0x08004000;
    const SFlashFile oFile = makeFile("igx1.fwf", oIgx1);
    storeFlashFile(oFile.m_oPath);

    const auto noPort = [](QMainWindow* a_poWindow) {
        return CRoadUser::text(a_poWindow, "labelDeviceList") == QLatin1String("No port available.") &&
               CRoadUser::isEnabled(a_poWindow, "pushButtonFlash");
    };
    // A few passes of the search go by before the user gives up.
    int iPolls = 0;
    CRoadUser oUser;
    oUser.window("timings", noPort, setTimingsTo1000)
        .window("flash", noPort,
                [](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "flash.device", "labelDeviceExt");
                    pressFlash(a_poWindow);
                })
        .modalWhen(titled("Notice"), {CDialogDriver::click(QMessageBox::Yes)})
        .modalWhen(titled("Request"), {CDialogDriver::click(QMessageBox::Ok)})
        // A box that blames the port would be answered, so that the road
        // ends and shows it.
        .answerErrorBoxesWithOk()
        .progressWhen(
            [&iPolls](QWidget* a_poWidget) {
                return CDialogDriver::labelContains("Connecting to")(a_poWidget) && ++iPolls > 5;
            },
            {CRoadUser::readWindow("search.status", "StatusCodeDfuDevice"), CDialogDriver::cancelProgress()})
        .window("after", noPort, [](QMainWindow* a_poWindow) {
            CRoadUser::current()->read(a_poWindow, "after.progress", "ProgressBarDeviceList");
            CRoadUser::current()->read(a_poWindow, "after.status", "StatusCodeDfuDevice");
            CRoadUser::current()->note(QStringLiteral("magic %1").arg(bootloaderMagic(a_poWindow)));
            a_poWindow->close();
        });
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    const QStringList oBoxes = boxTitlesAndTexts(roRun);
    ASSERT_EQ(oBoxes.size(), 2) << describe(roRun);
    EXPECT_TRUE(oBoxes[0].startsWith("Notice: ")) << describe(roRun);
    EXPECT_TRUE(oBoxes[1].startsWith("Request: ")) << describe(roRun);
    EXPECT_TRUE(errorTexts(roRun).isEmpty()) << describe(roRun);
    const QString oDevice = roRun.reading("flash.device").m_oText.trimmed();
    EXPECT_FALSE(oDevice.isEmpty());
    EXPECT_TRUE(roRun.progressLabels().contains("Connecting to " + oDevice)) << describe(roRun);
    EXPECT_TRUE(roRun.reading("search.status").m_bVisible);
    EXPECT_FALSE(roRun.reading("after.status").m_bVisible);
    EXPECT_TRUE(roRun.reading("after.progress").m_bEnabled);
    EXPECT_TRUE(roRun.m_oNotes.contains("magic 0")) << describe(roRun);
}

} // namespace NFlashRoadTest
