// Serial flash roads through the whole program about the handler's waits:
// give-up times on a slow line and behind an open box, and a Cancel in a
// wait that blames neither the device nor the port. One road per test, one
// test per process.
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>

#include <memory>

#include "bootsim/flash_phases.h"
#include "dialogdriver/dialog_driver.h"
#include "downloadhandler/download_handler.h"
#include "programbed/program_bed.h"

using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;

namespace NFlashRoadTest
{

using namespace NProgramBed;

namespace
{

// The end of any search: "No powered ... found." or "Powered ... found:". A
// boot program left waiting takes the search's link frames for the tool's
// bytes, so what that search lists is not the road's affair.
const QString SEARCH_OVER = QStringLiteral("found");
const QString PORT = portName(0);

// Holds once the widget has been up for a_i64Ms: a user who reads the box
// before answering it.
CDialogDriver::TCondition upFor(qint64 a_i64Ms)
{
    auto poClock = std::make_shared<QElapsedTimer>();
    return [poClock, a_i64Ms](QWidget*) {
        if (!poClock->isValid())
            poClock->start();
        return poClock->elapsed() >= a_i64Ms;
    };
}

} // namespace

class SerialWaitRoad : public CProgramBed
{
};

// At 2400 Bd one block of 4096 bytes takes 17 s on the line, longer than
// the 10 s the device has to answer it: the flash still completes, with the
// handler's real give-up times.
TEST_F(SerialWaitRoad, SlowLineLongBlock)
{
    SFileOptions oOptions;
    // 48 + 4032 bytes: one packet of exactly 4096.
    oOptions.m_ui32ImageSize = 4032;
    const SFlashFile oFile = makeFile("igx4.fwf", oOptions);
    storeFlashFile(oFile.m_oPath);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    oDevice.m_oFlash.m_oTransferInfo = NBootSim::CFlashSession::transferInfo(4096, 0, 0);
    oDevice.m_oFlash.m_bPaced = true;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    pressFlashWhenListed(oUser, PORT);
    oUser.modal(click(QMessageBox::Yes))  // "Notice"
        .modal(click(QMessageBox::Yes))   // the install question
        .modal(click(QMessageBox::Ok));   // the outcome
    closeWhenListed(oUser, "firmware 1.1.0.0");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    const NBootSim::SFlashRecord oFlash = oLine.flash();
    EXPECT_EQ(oFlash.m_ui8BaudIndex, 0u);
    EXPECT_EQ(oFlash.m_ui32RateAtFirstResponse, 2400u);
    ASSERT_EQ(oFlash.m_oPackets.size(), 1u);
    EXPECT_EQ(oFlash.m_oPackets[0].m_ui32Size, 4096u);
    EXPECT_EQ(oFlash.m_oMemory, oFile.m_oBytes);
    const QList<CDialogRecord> oBoxes = roRun.boxes();
    ASSERT_EQ(oBoxes.size(), 3) << describe(roRun);
    EXPECT_EQ(oBoxes[2].m_oInformativeText,
              "Device has been successfully flashed. Please, check all configuration data.");
    EXPECT_TRUE(oLine.renewed());
}

// The flash file goes away after its check; the user reads the box that
// says so for longer than the give-up time (shortened here) before he
// answers it: the box that follows names the error, not a time-out.
TEST_F(SerialWaitRoad, FileErrorBoxHeldOpen)
{
    NDownloadHandler::CDownloadHandler::setGiveUpTimeDivisorForTest(20);
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    pressFlashWhenListed(oUser, PORT);
    oUser.modal(click(QMessageBox::Yes))
        .modal({[&oFile](QWidget*) { QFile::remove(oFile.m_oPath); }, CDialogDriver::click(QMessageBox::Yes)})
        // Four times the give-up time of 500 ms.
        .modalWhen(upFor(2000), click(QMessageBox::Ok))
        .modal(click(QMessageBox::Ok));
    closeWhenListed(oUser, SEARCH_OVER);
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    const QStringList oBoxes = boxTitlesAndTexts(roRun);
    ASSERT_EQ(oBoxes.size(), 4) << describe(roRun);
    EXPECT_EQ(oBoxes[0], "Notice: " + NOTICE_TEXT);
    EXPECT_EQ(oBoxes[2], "Error: Could not open flash file for reading");
    EXPECT_EQ(oBoxes[3], "Error: Could not flash device, because an error occured");
    // Nothing was flashed (the search afterwards writes link frames that the
    // waiting boot program takes for bad packets).
    EXPECT_TRUE(oLine.flash().m_oMemory.empty());
}

// Cancel while the connection thread opens its link to the running device:
// the window shows no box, the device is never commanded, and the new
// search finds it again.
TEST_F(SerialWaitRoad, CancelWhileConnecting)
{
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    pressFlashWhenListed(oUser, PORT, [&oLine]() { oLine.firmware().setIgnoreConnectionRequests(true); });
    oUser.modal(click(QMessageBox::Yes))
        .progressWhen(CDialogDriver::labelContains("Connecting to"),
                      {[&oLine](QWidget*) { oLine.firmware().setIgnoreConnectionRequests(false); },
                       CDialogDriver::cancelProgress()});
    closeWhenListed(oUser, PORT + ": QUILMORAN IGX 4");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_EQ(boxTitlesAndTexts(roRun), QStringList{"Notice: " + NOTICE_TEXT}) << describe(roRun);
    EXPECT_TRUE(roRun.progressLabels().contains("Connecting to QUILMORAN IGX 4")) << describe(roRun);
    EXPECT_TRUE(oLine.commandWords().empty());
    EXPECT_TRUE(roRun.reading("after.progress").m_bEnabled);
    EXPECT_TRUE(roRun.m_oNotes.contains("magic 0")) << describe(roRun);
}

// Cancel while the boot program's header is read (it sends only part of
// it): the window shows no box, and the handler answers nothing (neither the
// file's header nor a declining one).
TEST_F(SerialWaitRoad, CancelWhileReadingTheHeader)
{
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    oDevice.m_uHeaderLength = 20;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    pressFlashWhenListed(oUser, PORT);
    oUser.modal(click(QMessageBox::Yes)).cancelProgressWhen(CDialogDriver::labelContains("Reading device information"));
    closeWhenListed(oUser, SEARCH_OVER);
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_EQ(boxTitlesAndTexts(roRun), QStringList{"Notice: " + NOTICE_TEXT}) << describe(roRun);
    EXPECT_EQ(oLine.commandWords(), (std::vector<std::uint32_t>{0xF0001000u, 1, 1000, 1000, 1000}));
    const NBootSim::SBootSession oSession = oLine.session();
    EXPECT_FALSE(oSession.m_bKilled);
    EXPECT_NE(oSession.m_oToolHeader, serialized(oFile.m_oHeader));
    EXPECT_TRUE(oLine.flash().m_oMemory.empty());
    EXPECT_TRUE(roRun.m_oNotes.contains("magic 0")) << describe(roRun);
}

} // namespace NFlashRoadTest
