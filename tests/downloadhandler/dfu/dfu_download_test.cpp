// The USB firmware download against the simulated boot program: failures
// at each step and what the user sees, the progress values, the refusals
// before the erase, and the device's poll time-outs.

#include "dfu_job_fixture.h"

#include "platform/clock.h"
#include "usb/dfu/dfu_device.h"

#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>

#include <gtest/gtest.h>

#include <libusb.h>

#include <algorithm>
#include <iterator>

using namespace NDfuJobTest;

namespace
{

const QString CLOSING_TEXT = QStringLiteral("Could not flash device, because an error occured");
const QString DOWNLOAD_ERROR = QStringLiteral("Error occured during downloading of the firmware.");
const QString RESET_FAILED = QStringLiteral("Firmware flashed but USB reset failed! Manual start is necessary!");

bool contains(const std::vector<std::string>& a_roLog, const std::string& a_roLine)
{
    return std::find(a_roLog.begin(), a_roLog.end(), a_roLine) != a_roLog.end();
}

// Every value the download dialog's bar took from the moment the driver
// first saw it, and how often the dialog was hidden while it was modal
// (showError makes it non-modal first).
class CProgressWatch : public QObject
{
public:
    void attach(QWidget* a_poWidget)
    {
        auto* poDialog = qobject_cast<QProgressDialog*>(a_poWidget);
        if (poDialog == nullptr || poDialog->maximum() != 100 || m_poDialog != nullptr)
        {
            return;
        }
        m_poDialog = poDialog;
        m_oValues.push_back(poDialog->value());
        poDialog->installEventFilter(this);
        connect(poDialog->findChild<QProgressBar*>(), &QProgressBar::valueChanged, this,
                [this](int a_iValue) { m_oValues.push_back(a_iValue); });
    }

    bool eventFilter(QObject* a_poObject, QEvent* a_poEvent) override
    {
        if (a_poEvent->type() == QEvent::Hide && m_poDialog != nullptr &&
            m_poDialog->windowModality() == Qt::ApplicationModal)
        {
            ++m_iModalHides;
        }
        return QObject::eventFilter(a_poObject, a_poEvent);
    }

    QProgressDialog* m_poDialog = nullptr;
    std::vector<int> m_oValues;
    int m_iModalHides = 0;
};

class Download : public CDfuJobTest
{
protected:
    // A connected device with the file's header handed over and Yes given.
    NDfuSim::CDfuSimDevice& prepare(const CFlashFile& a_roFile,
                                    const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange = {})
    {
        NDfuSim::CDfuSimDevice& roSim = addListedDevice(5, a_roChange);
        driver().thenClick(QMessageBox::Yes);
        EXPECT_TRUE(connectAndExchange(5, &a_roFile));
        roSim.clearRequests();
        return roSim;
    }
    bool send(const CFlashFile& a_roFile)
    {
        return handler().sendData(window(), &a_roFile.m_oHeader, a_roFile.m_oPath);
    }
    // The texts of the error boxes.
    QStringList errors() const
    {
        QStringList oTexts;
        for (const NTestSupport::CDialogRecord& roRecord : driver().records(QStringLiteral("QMessageBox")))
        {
            if (roRecord.m_iIcon == int(QMessageBox::Critical))
            {
                oTexts << roRecord.m_oText;
            }
        }
        return oTexts;
    }
};

struct CEraseCase
{
    bool m_bClearFails;
    QString m_oLabel;
};

class EraseFailure : public Download, public ::testing::WithParamInterface<CEraseCase>
{
};

TEST_P(EraseFailure, ShowsItsMessageAndTheStatusCode)
{
    const CFlashFile oFile = makeFlashFile(3000, 5);
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile);
    statusLabel()->setText(QStringLiteral("untouched"));
    roSim.addFault(NDfuSim::CFault::onCommand(NDfuSim::DFUSE_CMD_ERASE, NDfuSim::E_FAULT_FAIL_OPERATION));
    if (GetParam().m_bClearFails)
    {
        roSim.addFault(NDfuSim::CFault::on(NDfuSim::E_DFU_CLRSTATUS, NDfuSim::E_FAULT_STALL).always());
    }
    driver().thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    EXPECT_FALSE(send(oFile));
    EXPECT_EQ(errors(), (QStringList{QStringLiteral("Erasing flash failed! Device returns error."), CLOSING_TEXT}));
    EXPECT_EQ(statusLabel()->text(), GetParam().m_oLabel);
    EXPECT_FALSE(contains(operationLog(roSim), "address 0x00030000"));
}

// The installed firmware is still intact, so the boot program reports 0;
// a device that stays in dfuERROR gives 3.
INSTANTIATE_TEST_SUITE_P(Clearing, EraseFailure,
                         ::testing::Values(CEraseCase{false, QStringLiteral("Status Code: 0")},
                                           CEraseCase{true, QStringLiteral("Status Code: 3")}));

TEST_F(Download, RefusedBlockEndsTheStepAboveTheVisibleDialog)
{
    const CFlashFile oFile = makeFlashFile(10 * 1024, 6);
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile);
    NDfuSim::CFault oFault = NDfuSim::CFault::on(NDfuSim::E_DFU_DNLOAD, NDfuSim::E_FAULT_STALL);
    oFault.m_iValue = 5;
    roSim.addFault(oFault);
    bool bDialogShownNonModal = false;
    driver()
        .then({[&](QWidget*)
               {
                   for (QProgressDialog* poDialog : window()->findChildren<QProgressDialog*>())
                   {
                       bDialogShownNonModal |= poDialog->isVisible() && poDialog->windowModality() == Qt::NonModal;
                   }
               },
               NTestSupport::CDialogDriver::click(QMessageBox::Ok)})
        .thenClick(QMessageBox::Ok);
    EXPECT_FALSE(send(oFile));
    EXPECT_EQ(errors(), (QStringList{DOWNLOAD_ERROR, CLOSING_TEXT}));
    EXPECT_TRUE(bDialogShownNonModal);
    EXPECT_EQ(blockNumbers(roSim), (std::vector<std::uint16_t>{2, 3, 4, 5}));
    EXPECT_TRUE(contains(operationLog(roSim), "block 5 [1024] failed"));
    // Nothing was reset.
    const std::vector<std::string> oEvents = roSim.events();
    EXPECT_EQ(std::count_if(oEvents.begin(), oEvents.end(),
                            [](const std::string& a_roEvent) { return a_roEvent.rfind("reset", 0) == 0; }),
              0);
}

TEST_F(Download, FailedResetIsReportedAndTheReconnectEndsInAFailure)
{
    const CFlashFile oFile = makeFlashFile(3000, 7);
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile);
    roSim.failNextReset(LIBUSB_ERROR_IO);
    driver().thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    EXPECT_FALSE(send(oFile));
    EXPECT_EQ(errors(), (QStringList{RESET_FAILED, QStringLiteral("Error occured during reconnect to bootloader."),
                                     CLOSING_TEXT}));
    EXPECT_EQ(roSim.flash(FLASH_START, static_cast<std::uint32_t>(oFile.m_oBytes.size())), oFile.m_oBytes);
}

TEST_F(Download, DeviceFoundNeitherRunningNorInItsBootProgramAfterTheReset)
{
    const CFlashFile oFile = makeFlashFile(3000, 7);
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile);
    // Back in its boot program, it cannot tell the address it was listed
    // under.
    roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_DEVICE_ADDRESS, NDfuSim::E_FAULT_STALL).always());
    driver().thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    EXPECT_FALSE(send(oFile));
    EXPECT_EQ(errors(), (QStringList{RESET_FAILED, QStringLiteral("Error occured during reconnect to bootloader."),
                                     CLOSING_TEXT}));
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_BOOT);
}

TEST_F(Download, DeviceThatRestartsIntoItsFirmwareOnTheResetIsFoundRunningAndCountsAsFlashed)
{
    const CFlashFile oFile = makeFlashFile(3000, 8);
    NDfuSim::CDfuSimDevice& roSim =
        prepare(oFile, [](NDfuSim::CDfuSimConfig& a_roConfig) { a_roConfig.m_bResetStartsFirmware = true; });
    driver().thenClick(QMessageBox::Ok);
    EXPECT_TRUE(send(oFile));
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_FIRMWARE);
    EXPECT_EQ(roSim.events().back(), "connect firmware 6");
    // Found by the stamp in string descriptor 20; no status check followed.
    EXPECT_FALSE(contains(operationLog(roSim), "read 4"));
    EXPECT_TRUE(errors().isEmpty());
}

struct CProgressCase
{
    std::uint32_t m_ui32EraseReplies;
    int m_iEraseEnd;
};

class DownloadProgress : public Download, public ::testing::WithParamInterface<CProgressCase>
{
};

TEST_P(DownloadProgress, DownloadTakesOverWhereTheEraseEndedAndTheDialogStaysUp)
{
    const CFlashFile oFile = makeFlashFile(20 * 1024, 9);
    prepare(oFile, [](NDfuSim::CDfuSimConfig& a_roConfig)
            { a_roConfig.m_oMassEraseTiming = NDfuSim::CBusyTiming::replies(GetParam().m_ui32EraseReplies, 1); });
    CProgressWatch oWatch;
    watch([&](QWidget* a_poWidget) { oWatch.attach(a_poWidget); });
    driver().thenClick(QMessageBox::Ok);
    EXPECT_TRUE(send(oFile));

    const std::vector<int>& roValues = oWatch.m_oValues;
    ASSERT_FALSE(roValues.empty());
    EXPECT_TRUE(std::is_sorted(roValues.begin(), roValues.end()));
    const int iEraseEnd = GetParam().m_iEraseEnd;
    const auto itDownload =
        std::find_if(roValues.begin(), roValues.end(), [&](int a_iValue) { return a_iValue > iEraseEnd; });
    ASSERT_NE(itDownload, roValues.begin());
    EXPECT_EQ(*(itDownload - 1), iEraseEnd);
    ASSERT_NE(itDownload, roValues.end());
    EXPECT_EQ(*itDownload, iEraseEnd + 1);
    EXPECT_EQ(roValues.back(), 100);
    // Only the step's own close at its end.
    EXPECT_EQ(oWatch.m_iModalHides, 1);
}

// 18 busy replies end the erase at 20; 150 would pass the maximum.
INSTANTIATE_TEST_SUITE_P(Erases, DownloadProgress, ::testing::Values(CProgressCase{18, 20}, CProgressCase{150, 99}));

TEST_F(Download, TransferSizeZeroIsRefusedBeforeAnythingIsErased)
{
    const CFlashFile oFile = makeFlashFile(3000, 10);
    NDfuSim::CDfuSimDevice& roSim =
        prepare(oFile, [](NDfuSim::CDfuSimConfig& a_roConfig) { a_roConfig.m_iAnnouncedTransferSize = 0; });
    EXPECT_EQ(handler().exchangeTransferInfo(window()), 1);
    driver().thenClick(QMessageBox::Ok);
    EXPECT_FALSE(send(oFile));
    EXPECT_EQ(errors(), QStringList{CLOSING_TEXT});
    EXPECT_TRUE(operationLog(roSim).empty());
}

TEST_F(Download, FileOfMoreBlocksThanBlockNumbersIsRefusedBeforeAnythingIsErased)
{
    // 65534 blocks of 16 bytes: the closing block would need index 65534.
    const CFlashFile oFile = makeFlashFile(65534 * 16 - 48, 11);
    NDfuSim::CDfuSimDevice& roSim =
        prepare(oFile, [](NDfuSim::CDfuSimConfig& a_roConfig) { a_roConfig.m_iAnnouncedTransferSize = 16; });
    EXPECT_EQ(handler().exchangeTransferInfo(window()), 0);
    driver().thenClick(QMessageBox::Ok);
    EXPECT_FALSE(send(oFile));
    EXPECT_EQ(errors(), QStringList{CLOSING_TEXT});
    EXPECT_TRUE(operationLog(roSim).empty());
}

struct CAbsurdCase
{
    bool m_bManifest;
};

class AbsurdPollTimeout : public Download, public ::testing::WithParamInterface<CAbsurdCase>
{
};

TEST_P(AbsurdPollTimeout, MakesTheDeviceCountAsFaultyWithoutWaitingIt)
{
    const CFlashFile oFile = makeFlashFile(5 * 1024, 12);
    const bool bManifest = GetParam().m_bManifest;
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile,
                                            [&](NDfuSim::CDfuSimConfig& a_roConfig)
                                            {
                                                if (bManifest)
                                                {
                                                    // About 4.7 hours announced after the closing block.
                                                    a_roConfig.m_oManifestTiming = {0xFFFFFF, 10, 0};
                                                }
                                            });
    if (!bManifest)
    {
        NDfuSim::CFault oFault =
            NDfuSim::CFault::on(NDfuSim::E_DFU_DNLOAD, NDfuSim::E_FAULT_POLL_TIMEOUT).pollTimeout(0xFFFFFF, 0xFFFFFF);
        oFault.m_iValue = 3;
        roSim.addFault(oFault);
    }
    driver().thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    const std::uint64_t ui64Start = NPlatform::tickMs();
    EXPECT_FALSE(send(oFile));
    EXPECT_LT(NPlatform::tickMs() - ui64Start, 20000u);
    EXPECT_EQ(errors(), (QStringList{DOWNLOAD_ERROR, CLOSING_TEXT}));
    EXPECT_EQ(blockNumbers(roSim).size(), bManifest ? 7u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Where, AbsurdPollTimeout, ::testing::Values(CAbsurdCase{false}, CAbsurdCase{true}));

TEST_F(Download, AnnouncedManifestLongerThanTheDeadlineIsWaitedInFull)
{
    const CFlashFile oFile = makeFlashFile(3000, 13);
    // A strict device: a request before the announced time stalls it. Its
    // other operations take no time, as the landed requests ask for the
    // status twice in a row.
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile,
                                            [](NDfuSim::CDfuSimConfig& a_roConfig)
                                            {
                                                a_roConfig.m_oManifestTiming = NDfuSim::CBusyTiming::of(6000);
                                                a_roConfig.m_oMassEraseTiming = NDfuSim::CBusyTiming();
                                                a_roConfig.m_oWriteTiming = NDfuSim::CBusyTiming();
                                                a_roConfig.m_eEarlyRequest = NDfuSim::E_EARLY_STALL;
                                            });
    driver().thenClick(QMessageBox::Ok);
    EXPECT_TRUE(send(oFile));
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(roSim.flash(FLASH_START, static_cast<std::uint32_t>(oFile.m_oBytes.size())), oFile.m_oBytes);
}

// The flash file is opened and measured before the erase: a file that has
// gone, or no longer holds the image its header promises, costs the device
// nothing.
struct CFileCase
{
    const char* m_pcName;
    bool m_bRemove;          // else cut to a_ui32Keep bytes
    std::uint32_t m_ui32Keep;
};

class UnusableFile : public Download, public ::testing::WithParamInterface<CFileCase>
{
};

TEST_P(UnusableFile, IsRefusedBeforeTheErase)
{
    const CFlashFile oFile = makeFlashFile(3000, 14);
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile);
    const std::vector<std::uint8_t> oInstalled = roSim.flash(FLASH_START, 4048);
    QFile oDisk(oFile.m_oPath);
    if (GetParam().m_bRemove)
    {
        ASSERT_TRUE(oDisk.remove());
    }
    else
    {
        ASSERT_TRUE(oDisk.resize(GetParam().m_ui32Keep));
    }
    driver().thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    EXPECT_FALSE(send(oFile));
    EXPECT_EQ(errors(), (QStringList{QStringLiteral("Could not open flash file for reading"), CLOSING_TEXT}));
    EXPECT_TRUE(operationLog(roSim).empty());
    EXPECT_EQ(roSim.eraseCount(), 0u);
    EXPECT_EQ(roSim.flash(FLASH_START, 4048), oInstalled);
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableFile,
                         ::testing::Values(CFileCase{"Removed", true, 0},
                                           // One byte short of the image, and the header alone.
                                           CFileCase{"ImageCut", false, 3047}, CFileCase{"HeaderOnly", false, 48}),
                         [](const ::testing::TestParamInfo<CFileCase>& a_roInfo) { return a_roInfo.param.m_pcName; });

// The firmware's stamp, read while it runs: the device seen running.
bool isStampReadWhileRunning(const NDfuSim::CRequestRecord& a_roRecord)
{
    return a_roRecord.m_eMode == NDfuSim::E_MODE_FIRMWARE && a_roRecord.m_iResult > 0 &&
           a_roRecord.m_ui8Request == NDfuSim::E_STD_GET_DESCRIPTOR &&
           a_roRecord.m_ui16Value == (0x0300 | NDfuSim::STRING_ADDRESS_STAMP);
}

// After the start command the boot program keeps answering longer than the
// handler waits for it to go, and its verdict is not known yet: it leaves
// the bus in the middle of the check's status reads (a moment after the
// check's first one, however long the machine took to get there), has
// restarted, and is looked for again.
TEST_F(Download, BootProgramThatLeavesDuringTheFirmwareCheckIsLookedForAgain)
{
    const CFlashFile oFile = makeFlashFile(3000, 15);
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile,
                                            [](NDfuSim::CDfuSimConfig& a_roConfig)
                                            {
                                                a_roConfig.m_bStartLeavesOnCue = true;
                                                a_roConfig.m_iStartLingerMs = 300;
                                                a_roConfig.m_ui32FirmwareCheckMs = 60000;
                                            });
    // Its cue is the check's first read of the verdict, so the check has
    // reached its status reads however long the machine took: cued on the
    // session's opening, a linger counted in time could end before a loaded
    // machine read. The start command reads the verdict once itself, before
    // the check; that read is skipped.
    roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_BOOTLOADER_STATUS, NDfuSim::E_FAULT_LEAVE)
                       .afterStartCommand()
                       .skip(1));
    driver().thenClick(QMessageBox::Ok);
    EXPECT_TRUE(send(oFile));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_FIRMWARE);

    // The check had opened its session on the boot program when the status
    // read that was its cue came, and the device was then seen running.
    const std::vector<std::string> oLog = operationLog(roSim);
    const auto itStart = std::find(oLog.begin(), oLog.end(), "write 10 [1]");
    ASSERT_NE(itStart, oLog.end());
    const auto itSession = std::find(itStart, oLog.end(), "read 1");
    ASSERT_NE(itSession, oLog.end());
    EXPECT_NE(std::find(itSession, oLog.end(), "read 4"), oLog.end());
    const std::vector<NDfuSim::CRequestRecord> oRecords = roSim.requests();
    const auto itCue = std::find_if(oRecords.begin(), oRecords.end(),
                                    [](const NDfuSim::CRequestRecord& a_roRecord) { return a_roRecord.m_bFault; });
    ASSERT_NE(itCue, oRecords.end());
    EXPECT_NE(std::find_if(itCue, oRecords.end(), isStampReadWhileRunning), oRecords.end());
}

// After the start command the boot program gives no verdict and then leaves
// the bus in the middle of the check. Leaving proves nothing: the device
// must be seen again, running its firmware, or back in its boot program,
// which then gives its verdict. It holds its restart back until the check
// has opened its session and asked for the verdict, however long the
// machine takes to get there (a device gone before the check counts as
// started, as it should), and then lingers a moment. A device on its way
// out or just back may err for a while: only "no device" or the host's
// listing say it has gone.
enum ELeaveCue
{
    E_CUE_CHECK_SESSION,  // the check, its session open, asks for the verdict
    E_CUE_FIRST_SEARCH    // the first search corrects the state of the device it opened
};

struct CLeaveCase
{
    const char* m_pcName = nullptr;
    NDfuSim::EAfterStart m_eAfterStart = NDfuSim::E_AFTER_START_AS_CHECKED;
    int m_iBootloaderStatus = -1;      // what a boot program back on the bus reports (-1: its check)
    QString m_oFirstMessage;           // empty: flashed
    ELeaveCue m_eCue = E_CUE_CHECK_SESSION;
    std::uint32_t m_ui32LingerMs = 100; // from its cue to its leave
    std::uint32_t m_ui32IoErrorsMs = 0; // its requests fail with an I/O error this long before it leaves
    std::uint32_t m_ui32AbsentMs = 0;   // its restart after the start command; 0: the bed's usual one
    // Each time it leaves, the host still lists it this long while it
    // answers "no device".
    std::uint32_t m_ui32ListedAfterMs = 0;
    // Back in its boot program, its first address-register read stalls.
    bool m_bFirstAddressReadBackStalls = false;
    // Seen running within this time after it left (0: not timed).
    std::uint64_t m_ui64SeenWithinMs = 0;

    CLeaveCase& message(const QString& a_roMessage)
    {
        m_oFirstMessage = a_roMessage;
        return *this;
    }
    // At the end of a linger that grows to hold them.
    CLeaveCase& ioErrors(std::uint32_t a_ui32Ms)
    {
        m_ui32IoErrorsMs = a_ui32Ms;
        m_ui32LingerMs += a_ui32Ms;
        return *this;
    }
    CLeaveCase& absent(std::uint32_t a_ui32Ms)
    {
        m_ui32AbsentMs = a_ui32Ms;
        return *this;
    }
    CLeaveCase& listedAfterLeaving(std::uint32_t a_ui32Ms)
    {
        m_ui32ListedAfterMs = a_ui32Ms;
        return *this;
    }
    // It leaves at once already in the first search after the start
    // command, between the scan's open and the address read, and gives no
    // verdict.
    CLeaveCase& leavesInTheFirstSearch()
    {
        m_eCue = E_CUE_FIRST_SEARCH;
        m_ui32LingerMs = 0;
        return *this;
    }
    CLeaveCase& firstAddressReadBackStalls()
    {
        m_bFirstAddressReadBackStalls = true;
        return *this;
    }
    CLeaveCase& seenWithin(std::uint64_t a_ui64Ms)
    {
        m_ui64SeenWithinMs = a_ui64Ms;
        return *this;
    }
};

CLeaveCase leaving(const char* a_pcName, NDfuSim::EAfterStart a_eAfterStart, int a_iBootloaderStatus = -1)
{
    CLeaveCase oCase;
    oCase.m_pcName = a_pcName;
    oCase.m_eAfterStart = a_eAfterStart;
    oCase.m_iBootloaderStatus = a_iBootloaderStatus;
    return oCase;
}

// The handler looks for a device that left every 20 ms; a hundred polls are
// more than a pass takes on a loaded sanitizer build, and well inside the
// 5 s it is looked for.
constexpr std::uint64_t SIGHTING_POLL_MS = 20;
constexpr std::uint64_t FAST_SIGHTING_MS = 100 * SIGHTING_POLL_MS;


class BootProgramThatLeavesWithoutAVerdict : public Download, public ::testing::WithParamInterface<CLeaveCase>
{
};

TEST_P(BootProgramThatLeavesWithoutAVerdict, IsFlashedOnlyWhenSeenRunningOrJudgedIntact)
{
    const CLeaveCase& roCase = GetParam();
    if (roCase.m_ui32AbsentMs != 0)
    {
        setMinimumAbsence(roCase.m_ui32AbsentMs);
    }
    const CFlashFile oFile = makeFlashFile(3000, 17);
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile,
                                            [&](NDfuSim::CDfuSimConfig& a_roConfig)
                                            {
                                                a_roConfig.m_bUnknownAfterStart = true;
                                                a_roConfig.m_bStartLeavesOnCue = true;
                                                a_roConfig.m_iStartLingerMs =
                                                    static_cast<int>(roCase.m_ui32LingerMs);
                                                a_roConfig.m_eAfterStart = roCase.m_eAfterStart;
                                                a_roConfig.m_iBootloaderStatus = roCase.m_iBootloaderStatus;
                                                a_roConfig.m_ui32IoErrorsBeforeLeavingMs = roCase.m_ui32IoErrorsMs;
                                                a_roConfig.m_ui32ListedAfterLeavingMs = roCase.m_ui32ListedAfterMs;
                                                if (roCase.m_ui32AbsentMs != 0)
                                                {
                                                    // Only that restart is fast.
                                                    a_roConfig.m_ui32AbsentMs =
                                                        NDfuSim::CDfuSimMockHandler::MIN_ABSENT_MS;
                                                    a_roConfig.m_iStartAbsentMs =
                                                        static_cast<int>(roCase.m_ui32AbsentMs);
                                                }
                                            });
    if (roCase.m_eCue == E_CUE_FIRST_SEARCH)
    {
        // The search corrects the state of a device it has opened (a status
        // request on the firmware's alternate setting) before it reads the
        // address register.
        const int iFirmwareSetting = roSim.config().m_bCicFirst ? 1 : 0;
        roSim.addFault(NDfuSim::CFault::on(NDfuSim::E_DFU_GETSTATUS, NDfuSim::E_FAULT_LEAVE)
                           .alternateSetting(iFirmwareSetting)
                           .afterStartCommand());
    }
    else
    {
        // Its cue is the check's first ask for the verdict, which it answers
        // "unknown": cued on an earlier request, its linger, counted in time,
        // could end before a loaded machine asked. The start command's own
        // read of the verdict comes before the check and is skipped.
        roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_BOOTLOADER_STATUS, NDfuSim::E_FAULT_LEAVE)
                           .afterStartCommand()
                           .skip(1));
    }
    if (roCase.m_bFirstAddressReadBackStalls)
    {
        roSim.addFault(
            NDfuSim::CFault::onRegister(NDfuSim::E_CIC_DEVICE_ADDRESS, NDfuSim::E_FAULT_STALL).backFromStart());
    }
    const bool bFlashed = roCase.m_oFirstMessage.isEmpty();
    driver().thenClick(QMessageBox::Ok);
    if (!bFlashed)
    {
        driver().thenClick(QMessageBox::Ok);
    }
    EXPECT_EQ(send(oFile), bFlashed);

    const std::vector<NDfuSim::CRequestRecord> oRecords = roSim.requests();
    // Its cue.
    const auto itCue = std::find_if(oRecords.begin(), oRecords.end(),
                                    [](const NDfuSim::CRequestRecord& a_roRecord) { return a_roRecord.m_bFault; });
    ASSERT_NE(itCue, oRecords.end());
    // Where the boot program was last asked before it left.
    auto itAsked = oRecords.end();
    if (roCase.m_eCue == E_CUE_FIRST_SEARCH)
    {
        // The search had opened it, and the next request there found it
        // gone.
        const auto itNext = std::find_if(itCue + 1, oRecords.end(), [&](const NDfuSim::CRequestRecord& a_roRecord)
                                         { return a_roRecord.m_ui32Connection == itCue->m_ui32Connection; });
        ASSERT_NE(itNext, oRecords.end());
        EXPECT_EQ(itNext->m_iResult, LIBUSB_ERROR_NO_DEVICE);
        itAsked = itCue;
    }
    else
    {
        // The check had begun: the verdict was asked for and was not known.
        const auto itUnknown = std::find_if(itCue, oRecords.end(),
                                            [](const NDfuSim::CRequestRecord& a_roRecord)
                                            {
                                                return a_roRecord.m_eMode == NDfuSim::E_MODE_BOOT &&
                                                       a_roRecord.m_ui8Request == NDfuSim::E_DFU_UPLOAD &&
                                                       a_roRecord.m_oIn == std::vector<std::uint8_t>{0xFF, 0xFF};
                                            });
        ASSERT_NE(itUnknown, oRecords.end());
        itAsked = itUnknown;
    }
    if (roCase.m_ui32IoErrorsMs != 0)
    {
        EXPECT_TRUE(std::any_of(oRecords.begin(), oRecords.end(), [](const NDfuSim::CRequestRecord& a_roRecord)
                                { return a_roRecord.m_iResult == LIBUSB_ERROR_IO; }));
    }
    if (roCase.m_bFirstAddressReadBackStalls)
    {
        EXPECT_TRUE(std::any_of(itAsked, oRecords.end(), [&](const NDfuSim::CRequestRecord& a_roRecord)
                                { return a_roRecord.m_ui32Connection > itAsked->m_ui32Connection &&
                                         a_roRecord.m_bFault && a_roRecord.m_iResult == LIBUSB_ERROR_PIPE; }));
    }
    if (bFlashed)
    {
        EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
        EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_FIRMWARE);
        if (roCase.m_eCue == E_CUE_CHECK_SESSION)
        {
            // Seen running: its stamp read from the firmware.
            const auto itSeen = std::find_if(itAsked, oRecords.end(), isStampReadWhileRunning);
            ASSERT_NE(itSeen, oRecords.end());
            if (roCase.m_ui64SeenWithinMs != 0)
            {
                // From its leave, a linger after its cue. (Not from the
                // first request that found it gone: once the bed has taken
                // the device away, such a request is answered there and
                // never reaches it.)
                const auto i64LeftAt = static_cast<std::int64_t>(itCue->m_ui64TimeMs + roCase.m_ui32LingerMs);
                EXPECT_LT(static_cast<std::int64_t>(itSeen->m_ui64TimeMs) - i64LeftAt,
                          static_cast<std::int64_t>(roCase.m_ui64SeenWithinMs));
            }
        }
    }
    else
    {
        EXPECT_EQ(errors(), (QStringList{roCase.m_oFirstMessage, CLOSING_TEXT}));
        EXPECT_TRUE(boxInformativeTexts().filter(QStringLiteral("successfully")).isEmpty());
        EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_BOOT);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Restarts, BootProgramThatLeavesWithoutAVerdict,
    ::testing::Values(
        leaving("IntoItsFirmware", NDfuSim::E_AFTER_START_AS_CHECKED),
        leaving("NeverAgain", NDfuSim::E_AFTER_START_GONE)
            .message(QStringLiteral("Error occured during reconnect to bootloader.")),
        leaving("IntoItsBootProgramThatFindsTheFirmwareCorrupted", NDfuSim::E_AFTER_START_BOOT,
                NDfuSim::E_BOOTLOADER_FIRMWARE_CORRUPTED)
            .message(QStringLiteral("Firmware check failed.Firmware corrupted.")),
        // Errors for half its linger: the check is still asking when they
        // begin.
        leaving("AfterIoErrorsIntoItsFirmware", NDfuSim::E_AFTER_START_AS_CHECKED).ioErrors(1500),
        leaving("IntoItsFirmwareAtOnce", NDfuSim::E_AFTER_START_AS_CHECKED).absent(10),
        leaving("BackRunningWithin20Ms", NDfuSim::E_AFTER_START_AS_CHECKED).absent(20).seenWithin(FAST_SIGHTING_MS),
        leaving("StillListedForAMomentEachTimeIntoItsFirmware", NDfuSim::E_AFTER_START_AS_CHECKED)
            .listedAfterLeaving(100),
        leaving("InTheFirstSearchStillListedForAMoment", NDfuSim::E_AFTER_START_AS_CHECKED)
            .listedAfterLeaving(100)
            .leavesInTheFirstSearch(),
        leaving("IntoItsBootProgramThatStallsItsFirstAddressRead", NDfuSim::E_AFTER_START_BOOT,
                NDfuSim::E_BOOTLOADER_FIRMWARE_CORRUPTED)
            .firstAddressReadBackStalls()
            .message(QStringLiteral("Firmware check failed.Firmware corrupted."))),
    [](const ::testing::TestParamInfo<CLeaveCase>& a_roInfo) { return a_roInfo.param.m_pcName; });

// A boot program that takes the start command but stays: its verdict, or a
// search that cannot read its address, ends the flash. One that errs for a
// moment, or leaves one request unanswered, is asked again.
struct CStayCase
{
    const char* m_pcName;
    // Its address register fails after the start command this often (0:
    // every time, -1: never), as m_eAddressFault says.
    int m_iAddressStalls;
    QString m_oFirstMessage; // empty: flashed
    // The processing status, read after the verdict, fails once in the
    // check, and every later read of the verdict fails: only the verdict
    // read first can end the check right.
    bool m_bProcessingStatusFailsOnce = false;
    int m_iBootloaderStatus = NDfuSim::E_BOOTLOADER_FIRMWARE_CORRUPTED;
    NDfuSim::EFaultAction m_eAddressFault = NDfuSim::E_FAULT_STALL;
};

class BootProgramThatStays : public Download, public ::testing::WithParamInterface<CStayCase>
{
};

TEST_P(BootProgramThatStays, EndsAsItsVerdictSays)
{
    const CStayCase& roCase = GetParam();
    const CFlashFile oFile = makeFlashFile(3000, 16);
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile,
                                            [&](NDfuSim::CDfuSimConfig& a_roConfig)
                                            {
                                                a_roConfig.m_iBootloaderStatus = roCase.m_iBootloaderStatus;
                                                // No request is its cue: it never hands over, whatever
                                                // its verdict.
                                                a_roConfig.m_bStartLeavesOnCue = true;
                                            });
    if (roCase.m_iAddressStalls >= 0)
    {
        roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_DEVICE_ADDRESS, roCase.m_eAddressFault)
                           .afterStartCommand()
                           .times(static_cast<std::uint32_t>(roCase.m_iAddressStalls)));
    }
    if (GetParam().m_bProcessingStatusFailsOnce)
    {
        // The start command reads both once itself.
        roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_PROCESSING_STATUS, NDfuSim::E_FAULT_STALL)
                           .afterStartCommand()
                           .skip(1));
        roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_BOOTLOADER_STATUS, NDfuSim::E_FAULT_STALL)
                           .afterStartCommand()
                           .skip(2)
                           .always());
    }
    const bool bFlashed = roCase.m_oFirstMessage.isEmpty();
    driver().thenClick(QMessageBox::Ok);
    if (!bFlashed)
    {
        driver().thenClick(QMessageBox::Ok);
    }
    EXPECT_EQ(send(oFile), bFlashed);
    if (bFlashed)
    {
        EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
        EXPECT_EQ(boxInformativeTexts().filter(QStringLiteral("successfully")).size(), 1);
    }
    else
    {
        EXPECT_EQ(errors(), (QStringList{roCase.m_oFirstMessage, CLOSING_TEXT}));
        EXPECT_TRUE(boxInformativeTexts().filter(QStringLiteral("successfully")).isEmpty());
    }
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_BOOT);
    if (roCase.m_eAddressFault == NDfuSim::E_FAULT_TIMEOUT)
    {
        // The read went unanswered until the host gave up, and the device
        // was asked again.
        const std::vector<NDfuSim::CRequestRecord> oRecords = roSim.requests();
        EXPECT_EQ(std::count_if(oRecords.begin(), oRecords.end(),
                                [](const NDfuSim::CRequestRecord& a_roRecord)
                                { return a_roRecord.m_iResult == LIBUSB_ERROR_TIMEOUT; }),
                  1);
        const std::vector<std::string> oLog = operationLog(roSim);
        const auto itHung = std::find(oLog.begin(), oLog.end(), "read 8 failed");
        ASSERT_NE(itHung, oLog.end());
        EXPECT_NE(std::find(itHung, oLog.end(), "read 8"), oLog.end());
    }
    if (roCase.m_bProcessingStatusFailsOnce)
    {
        // The verdict read before the failure stands: nothing was asked
        // again.
        const std::vector<std::string> oLog = operationLog(roSim);
        const auto itFailed = std::find(oLog.begin(), oLog.end(), "read 5 failed");
        ASSERT_NE(itFailed, oLog.end());
        EXPECT_EQ(std::find(itFailed, oLog.end(), "read 4"), oLog.end());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, BootProgramThatStays,
    ::testing::Values(CStayCase{"Reports", -1, QStringLiteral("Firmware check failed.Firmware corrupted.")},
                      CStayCase{"StallsItsAddressRegister", 0,
                                QStringLiteral("Error occured during reconnect to bootloader.")},
                      CStayCase{"StallsItsAddressRegisterOnce", 1,
                                QStringLiteral("Firmware check failed.Firmware corrupted.")},
                      CStayCase{"ReportsWhileItsProcessingStatusFailsOnce", -1,
                                QStringLiteral("Firmware check failed.Firmware corrupted."), true},
                      // The value that a refresh which could not select the
                      // register also leaves.
                      CStayCase{"ReportsOtherErrorWhileItsProcessingStatusFailsOnce", -1,
                                QStringLiteral("Firmware check failed.Other error."), true,
                                NDfuSim::E_BOOTLOADER_OTHER_ERROR},
                      // One time-out is passing trouble, like one stall:
                      // the search still has time to ask again.
                      CStayCase{"ReportsAfterItsAddressReadTimesOutOnce", 1,
                                QStringLiteral("Firmware check failed.Firmware corrupted."), false,
                                NDfuSim::E_BOOTLOADER_FIRMWARE_CORRUPTED, NDfuSim::E_FAULT_TIMEOUT},
                      CStayCase{"ReportsOkAfterItsAddressReadTimesOutOnce", 1, QString(), false,
                                NDfuSim::E_BOOTLOADER_OK, NDfuSim::E_FAULT_TIMEOUT}),
    [](const ::testing::TestParamInfo<CStayCase>& a_roInfo) { return a_roInfo.param.m_pcName; });

// A boot program that hangs: it leaves every class request unanswered until
// libusb gives up on it (its 1 s control time-out, really waited). Asking a
// device again must not make a step much longer than it was: a step that
// meets such a device ends no later than its own span plus one request
// time-out. What the device saw shows it, whatever the machine's load: how
// many of its requests timed out, when the last one came, and when the host
// gave up on each of them.
constexpr std::uint64_t CONTROL_TIMEOUT_MS = 1000;
// The steps' own spans.
constexpr std::uint64_t FIRST_SEARCH_SPAN_MS = 5 * 200;
constexpr std::uint64_t SIGHTING_WINDOW_MS = 5000;
constexpr std::uint64_t FIRMWARE_CHECK_MS = 5000;
// What a loaded sanitizer build may add to the end of the whole flash, after
// the step; it only catches a flash that goes on for many time-outs more.
constexpr std::uint64_t LOADED_MACHINE_MS = 3000;
// How late the host's give-up may reach the device: the libusb timer's and
// the discard's latency on a loaded machine. A request sent with its full
// time-out late in the step is given up about half a time-out later.
constexpr std::uint64_t GIVE_UP_LATENCY_MS = 200;

enum EHangPlace
{
    // It takes the start command and stays, hung: the first search meets it.
    E_HANG_AFTER_START,
    // It leaves during the check and comes back hung, half a second later:
    // the sighting window meets it.
    E_HANG_BACK_FROM_START,
    // It stays, refuses the check's session for 1.5 s and then hangs: the
    // check meets it with its session not open, which costs two requests a
    // round.
    E_HANG_IN_THE_CHECK
};

struct CHangCase
{
    const char* m_pcName;
    EHangPlace m_ePlace;
    std::uint64_t m_ui64SpanMs; // of the step that meets the hung device
    QString m_oFirstMessage;    // empty: only the closing text
};

class HungBootProgram : public Download, public ::testing::WithParamInterface<CHangCase>
{
};

TEST_P(HungBootProgram, EndsWithinTheSpanOfTheStepThatMeetsItPlusOneTimeOut)
{
    const CHangCase& roCase = GetParam();
    const bool bBack = roCase.m_ePlace == E_HANG_BACK_FROM_START;
    const CFlashFile oFile = makeFlashFile(3000, 18);
    NDfuSim::CDfuSimDevice& roSim = prepare(oFile,
                                            [&](NDfuSim::CDfuSimConfig& a_roConfig)
                                            {
                                                a_roConfig.m_iBootloaderStatus =
                                                    NDfuSim::E_BOOTLOADER_FIRMWARE_CORRUPTED;
                                                a_roConfig.m_bStartLeavesOnCue = true;
                                                if (bBack)
                                                {
                                                    a_roConfig.m_bUnknownAfterStart = true;
                                                    a_roConfig.m_iStartLingerMs = 100;
                                                    a_roConfig.m_iStartAbsentMs = 500;
                                                    a_roConfig.m_eAfterStart = NDfuSim::E_AFTER_START_BOOT;
                                                }
                                            });
    if (roCase.m_ePlace == E_HANG_IN_THE_CHECK)
    {
        // Nothing but the check reads the session status after the start
        // command.
        NDfuSim::CFault oHang = NDfuSim::CFault::onRegister(NDfuSim::E_CIC_SESSION_KEY, NDfuSim::E_FAULT_HANG)
                                    .afterStartCommand()
                                    .always();
        oHang.m_ui32BusyMs = 1500;
        roSim.addFault(oHang);
    }
    else
    {
        if (bBack)
        {
            roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_SESSION_KEY, NDfuSim::E_FAULT_LEAVE)
                               .afterStartCommand());
        }
        for (const int iType : {int(NDfuSim::DFU_REQUEST_TYPE_OUT), int(NDfuSim::DFU_REQUEST_TYPE_IN)})
        {
            NDfuSim::CFault oHang;
            oHang.m_iRequestType = iType;
            oHang.m_eAction = NDfuSim::E_FAULT_TIMEOUT;
            oHang.always();
            if (bBack)
            {
                oHang.backFromStart();
            }
            else
            {
                oHang.afterStartCommand();
            }
            roSim.addFault(oHang);
        }
    }
    driver().thenClick(QMessageBox::Ok);
    QStringList oExpected{CLOSING_TEXT};
    if (!roCase.m_oFirstMessage.isEmpty())
    {
        driver().thenClick(QMessageBox::Ok);
        oExpected.prepend(roCase.m_oFirstMessage);
    }
    EXPECT_FALSE(send(oFile));
    const std::uint64_t ui64End = NPlatform::tickMs();
    EXPECT_EQ(errors(), oExpected);
    EXPECT_TRUE(boxInformativeTexts().filter(QStringLiteral("successfully")).isEmpty());
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_BOOT);

    // Where the step that meets the hung device begins, as the device saw
    // it: the search's first request to it, on the firmware's alternate
    // setting, which comes a few ms after the search's own start (its
    // listing and the requests before it); the device's leave, a linger
    // after its cue, before which the window cannot open; the check's first
    // session read. Only the first search's bound is thus a few ms late,
    // and its requests are not cut by more than that anyway.
    const std::vector<NDfuSim::CRequestRecord> oRecords = roSim.requests();
    const int iFirmwareSetting = roSim.config().m_bCicFirst ? 1 : 0;
    const auto itStep = std::find_if(oRecords.begin(), oRecords.end(),
                                     [&](const NDfuSim::CRequestRecord& a_roRecord)
                                     {
                                         if (!a_roRecord.m_bFault)
                                         {
                                             return false;
                                         }
                                         switch (roCase.m_ePlace)
                                         {
                                         case E_HANG_AFTER_START:
                                             return a_roRecord.m_ui8AlternateSetting == iFirmwareSetting;
                                         case E_HANG_BACK_FROM_START:
                                             return a_roRecord.m_iResult >= 0;
                                         case E_HANG_IN_THE_CHECK:
                                             break;
                                         }
                                         return true;
                                     });
    ASSERT_NE(itStep, oRecords.end());
    const std::uint64_t ui64StepStart = itStep->m_ui64TimeMs + (bBack ? 100 : 0);
    const std::uint64_t ui64StepBound = ui64StepStart + roCase.m_ui64SpanMs + CONTROL_TIMEOUT_MS;
    EXPECT_LT(ui64End, ui64StepBound + LOADED_MACHINE_MS);

    // Nothing reaches the device once the step's budget is spent, not even
    // another pass's listing.
    const auto itLate = std::find_if(itStep, oRecords.end(), [&](const NDfuSim::CRequestRecord& a_roRecord)
                                     { return a_roRecord.m_ui64TimeMs >= ui64StepBound; });
    if (itLate != oRecords.end())
    {
        ADD_FAILURE() << itLate->describe() << " came " << itLate->m_ui64TimeMs - ui64StepStart
                      << " ms into the step";
    }
    std::vector<NDfuSim::CRequestRecord> oTimedOut;
    std::copy_if(itStep, oRecords.end(), std::back_inserter(oTimedOut),
                 [](const NDfuSim::CRequestRecord& a_roRecord) { return a_roRecord.m_iResult == LIBUSB_ERROR_TIMEOUT; });
    // All but the last one waited for in full, and the last one ended in
    // the span plus one time-out.
    ASSERT_FALSE(oTimedOut.empty());
    EXPECT_LE(oTimedOut.size(), roCase.m_ui64SpanMs / CONTROL_TIMEOUT_MS + 1);
    if (bBack)
    {
        // It was met back in its boot program, and only there.
        EXPECT_TRUE(std::all_of(oTimedOut.begin(), oTimedOut.end(), [&](const NDfuSim::CRequestRecord& a_roRecord)
                                { return a_roRecord.m_ui32Connection > itStep->m_ui32Connection; }));
    }
    // The host gave up on each of them by the step's bound: where the
    // step's first time-out came late, its last request had to be cut to
    // what was left of the step.
    for (const NDfuSim::CRequestRecord& roTimedOut : oTimedOut)
    {
        ASSERT_NE(roTimedOut.m_ui64GivenUpMs, 0u) << roTimedOut.describe();
        EXPECT_LE(roTimedOut.m_ui64GivenUpMs, ui64StepBound + GIVE_UP_LATENCY_MS)
            << roTimedOut.describe() << " sent " << roTimedOut.m_ui64TimeMs - ui64StepStart
            << " ms into the step was given up " << roTimedOut.m_ui64GivenUpMs - ui64StepStart << " ms into it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HungBootProgram,
    ::testing::Values(CHangCase{"InTheFirstSearchAfterTheStartCommand", E_HANG_AFTER_START, FIRST_SEARCH_SPAN_MS,
                                QStringLiteral("Error occured during reconnect to bootloader.")},
                      CHangCase{"BackInTheSightingWindow", E_HANG_BACK_FROM_START, SIGHTING_WINDOW_MS,
                                QStringLiteral("Error occured during reconnect to bootloader.")},
                      CHangCase{"InTheFirmwareCheckBeforeItsSessionOpened", E_HANG_IN_THE_CHECK, FIRMWARE_CHECK_MS,
                                QString()}),
    [](const ::testing::TestParamInfo<CHangCase>& a_roInfo) { return a_roInfo.param.m_pcName; });

} // namespace

// The download's dialog has no Cancel: Escape and close requests leave it
// up and the window behind it blocked, and the flash goes on. The boot
// program takes its time over the erase, so that the user can try while
// "Erasing flash..." shows.
TEST_F(Download, BusyDialogStaysUpThroughEscapeAndCloseRequestsAndTheFlashSucceeds)
{
    const CFlashFile oFile = makeFlashFile(3000, 10);
    NDfuSim::CDfuSimDevice& roSim = prepare(
        oFile, [](NDfuSim::CDfuSimConfig& a_roConfig) { a_roConfig.m_oMassEraseTiming = NDfuSim::CBusyTiming::of(1500); });
    QStringList oEndingWays;
    bool bTried = false;
    driver()
        .then({NTestSupport::CDialogDriver::tryToEnd(&oEndingWays), [&bTried](QWidget*) { bTried = true; }}, true,
              NTestSupport::CDialogDriver::labelContains(QStringLiteral("Erasing flash...")))
        .thenClick(QMessageBox::Ok);
    EXPECT_TRUE(send(oFile));
    EXPECT_TRUE(bTried);
    EXPECT_TRUE(oEndingWays.isEmpty()) << oEndingWays.join(", ").toStdString();
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_EQ(driver().records(QStringLiteral("QMessageBox")).size(), 2);
    EXPECT_EQ(roSim.flash(FLASH_START, static_cast<std::uint32_t>(oFile.m_oBytes.size())), oFile.m_oBytes);
    EXPECT_EQ(roSim.eraseCount(), 1u);
}
