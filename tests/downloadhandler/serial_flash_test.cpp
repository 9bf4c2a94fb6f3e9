// Whole serial flashes, driven in the main window's order, and the data
// transfer's packets and faults.
#include "serial_flash_fixture.h"

#include "bootsim/line_rate.h"
#include "downloadhandler/download_handler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <memory>

using NBootSim::CFlashSession;
using NDownloadHandler::CDownloadHandler;
using NDownloadHandler::CDownloadHandlerIf;
using NTestSupport::CDialogRecord;

namespace NDownloadHandlerTest
{

namespace
{
const char* const ERROR_TEXT = "Could not flash device, because an error occured";

QList<CDialogRecord> boxes(const NTestSupport::CDialogDriver& a_roDriver)
{
    return a_roDriver.records("QMessageBox");
}

// Holds once the widget has been up for a_iMs: a user who reads the box
// before answering it.
NTestSupport::CDialogDriver::TCondition upFor(qint64 a_i64Ms)
{
    auto poClock = std::make_shared<QElapsedTimer>();
    return [poClock, a_i64Ms](QWidget*) {
        if (!poClock->isValid())
            poClock->start();
        return poClock->elapsed() >= a_i64Ms;
    };
}

// The label of every progress dialog as it is shown. Three packets on a pty
// take a few milliseconds: the dialog driver, which looks every 10 ms, may
// never see their dialog.
class CShownProgressLabels : public QObject
{
public:
    CShownProgressLabels() { qApp->installEventFilter(this); }
    ~CShownProgressLabels() override { qApp->removeEventFilter(this); }

    QStringList m_oLabels;

protected:
    bool eventFilter(QObject* a_poObject, QEvent* a_poEvent) override
    {
        const QProgressDialog* poDialog = qobject_cast<QProgressDialog*>(a_poObject);
        if (a_poEvent->type() == QEvent::Show && poDialog != nullptr)
            m_oLabels << poDialog->labelText();
        return false;
    }
};

void expectSuccessBox(const CDialogRecord& a_roBox)
{
    EXPECT_EQ(a_roBox.m_oTitle, "");
    EXPECT_EQ(a_roBox.m_oText, "");
    EXPECT_EQ(a_roBox.m_iIcon, int(QMessageBox::NoIcon));
    EXPECT_EQ(a_roBox.m_oInformativeText,
              "Device has been successfully flashed. Please, check all configuration data.");
    EXPECT_EQ(a_roBox.m_oButtons, QStringList {"OK"});
}
} // namespace

// A device listed in its boot program that greets only after the first
// "KILL": the counter starts at R + B, so "KILL" goes out at the 22nd poll.
TEST_F(CSerialFlashTest, BootProgramRoadFlashesTheWholeFileAfterTheFirstKill)
{
    const NFirmware::CHeader oFileHeader = fileHeader(20000);
    const QString oFile = writeFlashFile(oFileHeader, 20000);
    SBootOptions oConfig = flashOptions(oFile);
    oConfig.m_uKillsBeforeStart = 1;
    CBootDevice oSim(oConfig);
    oSim.start();
    m_oDriver.thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);

    CDownloadHandler oHandler(3000, 5000, 2000);
    const QString oPort = oSim.port();
    QElapsedTimer oClock;
    oClock.start();
    const SFlashOutcome oOutcome =
        runFlash(oHandler, TPortList {oPort}, TDeviceList {bootDevice(oPort)}, oFileHeader, oFile);
    ASSERT_TRUE(oSim.waitUntilDone(5000));
    const NBootSim::SFlashRecord oRecord = oSim.flash();

    EXPECT_EQ(oOutcome.iConnect, 0);
    EXPECT_EQ(oOutcome.ui32Magic, NFirmware::MAGIC_QXBL);
    EXPECT_EQ(oOutcome.iHeader, 0);
    EXPECT_EQ(oOutcome.iTransferInfo, 0);
    EXPECT_TRUE(oOutcome.bSent);
    EXPECT_EQ(oOutcome.ui32MagicAfterDisconnect, 0u);
    oHandler.disconnectBootloader(nullptr);
    EXPECT_EQ(oHandler.getBootloaderMagic(), 0u);
    // Exactly one "KILL" before the greeting, after 22 polls of 50 ms.
    EXPECT_EQ(oSim.beforeAnswer(), (std::vector<std::uint8_t> {'K', 'I', 'L', 'L'}));
    EXPECT_GE(oClock.elapsed(), 22 * 50);
    EXPECT_EQ(oSim.session().m_oToolHeader, serialized(oFileHeader));
    EXPECT_EQ(oRecord.m_ui32RateAtFirstResponse, 115200u);
    EXPECT_EQ(oRecord.m_oMemory, oConfig.m_oFlash.m_oFile);
    const QList<CDialogRecord> oBoxes = boxes(m_oDriver);
    ASSERT_EQ(oBoxes.size(), 2);
    EXPECT_EQ(oBoxes[0].m_oText, "IGX3 has been selected.");
    EXPECT_EQ(oBoxes[0].m_oInformativeText, "Do you really want to update QUILMORAN firmware from version 1.0.0.0 to 1.1.0.0?");
    expectSuccessBox(oBoxes[1]);
    EXPECT_FALSE(isOpenByAnyone(oPort));
}

// No fitting device: the user restarts it by hand and both given ports are
// watched; nothing is written to either before the boot program speaks.
TEST_F(CSerialFlashTest, ManualRoadWatchesEveryPortAndWritesNothingBeforeTheGreeting)
{
    const NFirmware::CHeader oFileHeader = fileHeader(3000);
    const QString oFile = writeFlashFile(oFileHeader, 3000);
    NSerialSim::CPseudoTerminal oSilent;
    SBootOptions oConfig = flashOptions(oFile);
    oConfig.m_oAnnounce.m_ui32PeriodMs = 1000;
    CBootDevice oSim(oConfig);
    m_oDriver.thenClick(QMessageBox::Ok).thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(3000, 5000, 2000);
    // The boot program starts once the ports are taken, as after a restart.
    QTimer::singleShot(300, [&oSim] { oSim.start(); });
    const SFlashOutcome oOutcome = runFlash(
        oHandler, TPortList {QString::fromStdString(oSilent.slavePath()), oSim.port()},
        TDeviceList(), oFileHeader, oFile);
    ASSERT_TRUE(oSim.waitUntilDone(5000));
    const NBootSim::SFlashRecord oRecord = oSim.flash();

    EXPECT_EQ(oOutcome.iConnect, 0);
    EXPECT_EQ(oOutcome.ui32Magic, NFirmware::MAGIC_QXBL);
    EXPECT_TRUE(oOutcome.bSent);
    EXPECT_TRUE(oSim.beforeAnswer().empty());
    EXPECT_TRUE(oSilent.read(64, 50).empty());
    EXPECT_EQ(oRecord.m_oMemory, oConfig.m_oFlash.m_oFile);
    const QList<CDialogRecord> oBoxes = boxes(m_oDriver);
    ASSERT_GE(oBoxes.size(), 1);
    EXPECT_EQ(oBoxes[0].m_oTitle, "Request");
    EXPECT_EQ(oBoxes[0].m_iIcon, int(QMessageBox::Information));
    EXPECT_EQ(oBoxes[0].m_oText, "Please, click OK when all possibly active IGXT connections have been released and "
                                 "the IGX3 has been stopped (it's power supply has been switched off)");
    bool bLabelSeen = false;
    for (const CDialogRecord& roProgress : m_oDriver.progressRecords())
        bLabelSeen = bLabelSeen || roProgress.m_oLabels.contains("Please, restart the IGX3 now, or press \"Cancel\"");
    EXPECT_TRUE(bLabelSeen);
}

// 48 + 20000 bytes in blocks of 8192: 8192, 8192 and 3712 bytes at 0, 8176
// and 16352, even with noise "QXQXFR" before the first response.
TEST_F(CSerialFlashTest, TransferSendsPacketsOfTheBlockSizeAtTheFileOffsets)
{
    const NFirmware::CHeader oFileHeader = fileHeader(20000);
    const QString oFile = writeFlashFile(oFileHeader, 20000);
    SBootOptions oConfig = flashOptions(oFile);
    oConfig.m_oFlash.m_oNoiseBeforeFirstResponse = {'Q', 'X', 'Q', 'X', 'F', 'R'};
    CBootDevice oSim(oConfig);
    oSim.start();
    const CShownProgressLabels oShown;
    const SFlashOutcome oOutcome = flashAnswered(oSim, oFileHeader, oFile);
    ASSERT_TRUE(oSim.waitUntilDone(5000));
    const NBootSim::SFlashRecord oRecord = oSim.flash();

    EXPECT_TRUE(oOutcome.bSent);
    ASSERT_EQ(oRecord.m_oPackets.size(), 3u);
    const std::uint32_t aui32Size[] = {8192, 8192, 3712};
    const std::uint32_t aui32Address[] = {0, 8176, 16352};
    const std::uint16_t aui16Payload[] = {8180, 8180, 3700};
    for (std::size_t u = 0; u < 3; ++u)
    {
        SCOPED_TRACE(u);
        const NBootSim::SPacketRecord& roPacket = oRecord.m_oPackets[u];
        EXPECT_EQ(roPacket.m_ui32Size, aui32Size[u]);
        EXPECT_EQ(roPacket.m_ui32Address, aui32Address[u]);
        EXPECT_EQ(roPacket.m_ui16PayloadLength, aui16Payload[u]);
        EXPECT_TRUE(roPacket.m_bCrcOk && roPacket.m_bSizeOk && roPacket.m_bAddressOk && roPacket.m_bDataOk);
    }
    EXPECT_EQ(oRecord.m_oMemory, oConfig.m_oFlash.m_oFile);
    EXPECT_TRUE(oShown.m_oLabels.contains("Flashing device"));
}

// Noise without a pause before the first response: every byte restarts the
// give-up time, but the window stays alive. The noise goes on until a timer
// of the GUI thread has fired three times since it began, which it does
// only while the wait processes events.
TEST_F(CSerialFlashTest, NoiseWithoutPauseBeforeTheFirstResponseLeavesTheWindowAlive)
{
    const NFirmware::CHeader oFileHeader = fileHeader(3000);
    const QString oFile = writeFlashFile(oFileHeader, 3000);
    SBootOptions oConfig = flashOptions(oFile);
    const auto poTicks = std::make_shared<std::atomic<int>>(0);
    oConfig.m_oFlash.m_oNoiseUntil = [poTicks, iFirst = -1]() mutable {
        if (iFirst < 0)
            iFirst = poTicks->load();
        return poTicks->load() >= iFirst + 3;
    };
    QTimer oTicker;
    QObject::connect(&oTicker, &QTimer::timeout, [poTicks] { ++*poTicks; });
    oTicker.start(5);
    CBootDevice oSim(oConfig);
    oSim.start();
    const SFlashOutcome oOutcome = flashAnswered(oSim, oFileHeader, oFile);
    ASSERT_TRUE(oSim.waitUntilDone(5000));
    EXPECT_TRUE(oSim.flash().m_bNoiseEndedByCondition);
    EXPECT_TRUE(oOutcome.bSent);
    EXPECT_EQ(oSim.flash().m_oMemory, oConfig.m_oFlash.m_oFile);
}

// A file that cannot be opened: its own box, then the error box, even when
// the user reads the first box for longer than the give-up time. A file
// shorter than its header says: the transfer stops where the file ends, and
// the flash is not reported as done.
TEST_F(CSerialFlashTest, MissingOrShortFileEndsInTheErrorBox)
{
    const NFirmware::CHeader oFileHeader = fileHeader(20000);
    for (const bool bMissing : {true, false})
    {
        SCOPED_TRACE(bMissing ? "missing" : "short");
        const QString oFile = bMissing ? m_oDir.filePath("missing.fwf") : writeFlashFile(oFileHeader, 9000);
        SBootOptions oConfig = flashOptions(writeFlashFile(oFileHeader, 20000));
        CBootDevice oSim(oConfig);
        oSim.start();
        NTestSupport::CDialogDriver oDriver;
        oDriver.thenClick(QMessageBox::Yes)
            .then({NTestSupport::CDialogDriver::click(QMessageBox::Ok)}, false, upFor(3 * 10000 / GIVE_UP_DIVISOR))
            .thenClick(QMessageBox::Ok);
        oDriver.start();
        CDownloadHandler oHandler(0, 0, 0);
        const QString oPort = oSim.port();
        const SFlashOutcome oOutcome = runFlash(oHandler, {oPort}, {bootDevice(oPort)}, oFileHeader, oFile);
        oSim.stop();
        EXPECT_FALSE(oOutcome.bSent);
        // Packet 1 carries 8176 bytes; the second would need 8176 more than
        // the 9048 the short file holds.
        EXPECT_EQ(oSim.flash().m_oPackets.size(), bMissing ? 0u : 1u);
        QStringList oTexts;
        for (const CDialogRecord& roBox : boxes(oDriver))
        {
            oTexts << roBox.m_oText;
            EXPECT_NE(roBox.m_oTitle, "Timeout");
        }
        const QStringList oExpected = bMissing ? QStringList {"IGX3 has been selected.",
                                                              "Could not open flash file for reading", ERROR_TEXT}
                                               : QStringList {"IGX3 has been selected.", ERROR_TEXT};
        EXPECT_EQ(oTexts, oExpected);
    }
}

// At 2400 Bd a block takes longer on the line than the device is given to
// answer it: each packet's give-up time starts once the packet has left the
// line. Blocks of 512 bytes take 2.1 s there, four times the tests' give-up
// time.
TEST_F(CSerialFlashTest, SlowLineGivesEveryPacketItsLineTime)
{
    const NFirmware::CHeader oFileHeader = fileHeader(900);
    const QString oFile = writeFlashFile(oFileHeader, 900);
    SBootOptions oConfig = flashOptions(oFile);
    oConfig.m_oFlash.m_oTransferInfo = CFlashSession::transferInfo(512, 0, 0);
    oConfig.m_oFlash.m_bPaced = true;
    CBootDevice oSim(oConfig);
    oSim.start();
    const SFlashOutcome oOutcome = flashAnswered(oSim, oFileHeader, oFile);
    ASSERT_TRUE(oSim.waitUntilDone(30000));
    const NBootSim::SFlashRecord oRecord = oSim.flash();
    EXPECT_TRUE(oOutcome.bSent);
    EXPECT_EQ(oRecord.m_ui32RateAtFirstResponse, 2400u);
    EXPECT_EQ(oRecord.m_oPackets.size(), 2u);
    EXPECT_EQ(oRecord.m_oMemory, oConfig.m_oFlash.m_oFile);
    const QList<CDialogRecord> oBoxes = boxes(m_oDriver);
    ASSERT_EQ(oBoxes.size(), 2);
    expectSuccessBox(oBoxes[1]);
}

// A line whose other end hung up reports read errors without end: each
// response is bad at once, the transfer runs to its end and fails.
TEST_F(CSerialFlashTest, DeadLineDuringTheTransferEndsInTheErrorBox)
{
    const NFirmware::CHeader oFileHeader = fileHeader(60000);
    const QString oFile = writeFlashFile(oFileHeader, 60000);
    SBootOptions oConfig = flashOptions(oFile);
    oConfig.m_oFlash.m_iSilentAfterPacket = 1;
    CBootDevice oSim(oConfig);
    oSim.start();
    m_oDriver.thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    QTimer oWatch;
    QObject::connect(&oWatch, &QTimer::timeout, [&oSim, &oWatch] {
        if (oSim.flash().m_oPackets.size() >= 2)
        {
            oWatch.stop();
            oSim.hangUp();
        }
    });
    oWatch.start(5);
    CDownloadHandler oHandler(0, 0, 0);
    const QString oPort = oSim.port();
    const SFlashOutcome oOutcome = runFlash(oHandler, {oPort}, {bootDevice(oPort)}, oFileHeader, oFile);
    EXPECT_FALSE(oOutcome.bSent);
    const QList<CDialogRecord> oBoxes = boxes(m_oDriver);
    ASSERT_EQ(oBoxes.size(), 2);
    EXPECT_EQ(oBoxes[1].m_oText, ERROR_TEXT);
}

struct SFaultCase
{
    const char* pcName;
    void (*pfConfigure)(SBootOptions&);
    const char* pcTitle;
    const char* pcText;
    std::size_t uPackets; // packets the boot program received
};

class CTransferFaultTest : public CSerialFlashTest, public ::testing::WithParamInterface<SFaultCase>
{
};

// Bad responses do not stop the transfer (the boot program expects the
// packets in sequence), but the flash is never reported as done.
TEST_P(CTransferFaultTest, EndsInItsBoxAndFalse)
{
    const SFaultCase& roCase = GetParam();
    const NFirmware::CHeader oFileHeader = fileHeader(20000);
    const QString oFile = writeFlashFile(oFileHeader, 20000);
    SBootOptions oConfig = flashOptions(oFile);
    roCase.pfConfigure(oConfig);
    CBootDevice oSim(oConfig);
    oSim.start();
    const SFlashOutcome oOutcome = flashAnswered(oSim, oFileHeader, oFile);
    oSim.stop();

    EXPECT_EQ(oOutcome.iTransferInfo, 0);
    EXPECT_FALSE(oOutcome.bSent);
    EXPECT_EQ(oSim.flash().m_oPackets.size(), roCase.uPackets);
    const QList<CDialogRecord> oBoxes = boxes(m_oDriver);
    ASSERT_EQ(oBoxes.size(), 2);
    EXPECT_EQ(oBoxes[1].m_oTitle, roCase.pcTitle);
    EXPECT_EQ(oBoxes[1].m_oText, roCase.pcText);
    EXPECT_EQ(oBoxes[1].m_iIcon, int(QMessageBox::Critical));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CTransferFaultTest,
    ::testing::Values(
        SFaultCase {"BadCrc", [](SBootOptions& c) { c.m_oFlash.m_bBadResponseCrc = true; }, "Error", ERROR_TEXT, 3},
        SFaultCase {"StatusOnEveryBlock", [](SBootOptions& c) { c.m_oFlash.m_bStatusOnEveryPacket = true; },
                    "Error", ERROR_TEXT, 3},
        SFaultCase {"StatusOnce", [](SBootOptions& c) { c.m_oFlash.m_ui32StatusOnPacket = 2; }, "Error",
                    ERROR_TEXT, 3},
        SFaultCase {"OtherAddress", [](SBootOptions& c) { c.m_oFlash.m_bWrongAddressInResponse = true; }, "Error",
                    ERROR_TEXT, 3},
        SFaultCase {"SilentAfterFirstPacket", [](SBootOptions& c) { c.m_oFlash.m_iSilentAfterPacket = 1; },
                    "Timeout", "Could not flash device, because a timeout occured after 81% completion", 2},
        SFaultCase {"FirstPacketUnanswered", [](SBootOptions& c) { c.m_oFlash.m_iSilentAfterPacket = 0; },
                    "Timeout", "Could not flash device, because a timeout occured after 40% completion", 1},
        SFaultCase {"NoFirstResponse", [](SBootOptions& c) { c.m_oFlash.m_bNoFirstResponse = true; }, "Timeout",
                    "Could not flash device, because a timeout occured after 0% completion", 0}),
    [](const ::testing::TestParamInfo<SFaultCase>& a_roInfo) { return std::string(a_roInfo.param.pcName); });

} // namespace NDownloadHandlerTest
