// The serial handler's steps one at a time: handshake, transfer
// information, header exchange, device choice and the small port
// operations.
#include "serial_flash_fixture.h"

#include "bootsim/line_rate.h"
#include "downloadhandler/download_handler.h"

#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSerialPort>
#include <QTest>

#include <unistd.h>

using NBootSim::CFlashSession;
using NDownloadHandler::CDownloadHandler;
using NDownloadHandler::CDownloadHandlerIf;
using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;

namespace NDownloadHandlerTest
{

namespace
{
// The handshake's own operations, reached as connectBootloader reaches them.
class CHandshakeProbe : public CDownloadHandler
{
public:
    using CDownloadHandler::CDownloadHandler;
    using CDownloadHandler::E_LISTEN_COUNTDOWN;
    using CDownloadHandler::E_LISTEN_MANUAL;
    using CDownloadHandler::listenForBootloader;
    using CDownloadHandler::openDevicePort;
};

constexpr std::uint32_t SENTINEL_RATE = 4800;

std::string text(const QString& a_oText)
{
    return a_oText.toStdString();
}

QStringList progressLabels(const CDialogDriver& a_roDriver)
{
    QStringList oLabels;
    for (const CDialogRecord& roRecord : a_roDriver.progressRecords())
        oLabels << roRecord.m_oLabels;
    oLabels.removeAll(QString());
    return oLabels;
}

class CStepTest : public CSerialFlashTest
{
protected:
    // A boot program listed on its port, greeted and its header answered
    // with Yes: the handler stands before exchangeTransferInfo.
    void connectAndExchangeHeader(CDownloadHandler& a_roHandler, CBootDevice& a_roSim)
    {
        a_roSim.start();
        m_oDriver.thenClick(QMessageBox::Yes);
        const QString oPort = a_roSim.port();
        ASSERT_EQ(a_roHandler.connectBootloader(nullptr, "IGX3", {oPort}, {bootDevice(oPort)}), 0);
        NFirmware::CHeader oDevice;
        const NFirmware::CHeader oFile = fileHeader(100);
        ASSERT_EQ(a_roHandler.exchangeHeader(nullptr, "IGX3", &oDevice, &oFile, 0), 0);
    }
};
} // namespace

// ---------------------------------------------------------------------------
// Transfer information

struct SNegotiationCase
{
    const char* pcName;
    std::vector<std::uint8_t> oFirst;        // the device's first record
    std::vector<std::uint8_t> oCounterAnswer; // its answer to a counter-offer
    int iResult;
    std::vector<std::vector<std::uint8_t>> oSentBack; // what the tool wrote
    std::uint32_t ui32Rate;                  // on the master afterwards
};

class CNegotiationTest : public CStepTest, public ::testing::WithParamInterface<SNegotiationCase>
{
};

TEST_P(CNegotiationTest, AgreesAndSwitches)
{
    const SNegotiationCase& roCase = GetParam();
    SBootOptions oConfig;
    oConfig.m_oDeviceHeader = serialized(deviceHeader());
    oConfig.m_oFlash.m_oTransferInfo = roCase.oFirst;
    oConfig.m_oFlash.m_oCounterAnswer = roCase.oCounterAnswer;
    oConfig.m_oFlash.m_bSilentTransferInfo = roCase.oFirst.empty();
    oConfig.m_oFlash.m_bNoFirstResponse = true;
    CDownloadHandler oHandler(0, 0, 0);
    CBootDevice oSim(oConfig);
    connectAndExchangeHeader(oHandler, oSim);
    // A rate the tool never sets: it stays while the tool keeps its port.
    ASSERT_TRUE(NBootSim::setLineRate(oSim.master(), SENTINEL_RATE));

    EXPECT_EQ(oHandler.exchangeTransferInfo(nullptr), roCase.iResult);
    // The sim reads what the tool wrote on its own thread.
    QElapsedTimer oClock;
    oClock.start();
    while (oSim.flash().m_oTransferInfoReceived.size() < roCase.oSentBack.size() && oClock.elapsed() < 2000)
        QTest::qWait(5);
    oSim.stop();
    EXPECT_EQ(oSim.flash().m_oTransferInfoReceived, roCase.oSentBack);
    EXPECT_EQ(oSim.rate(), roCase.ui32Rate);
}

namespace
{
std::vector<std::uint8_t> ti(std::uint16_t a_ui16Block, std::uint8_t a_ui8Reserved, std::uint8_t a_ui8Baud)
{
    return CFlashSession::transferInfo(a_ui16Block, a_ui8Reserved, a_ui8Baud);
}
const std::vector<std::uint8_t> BAD_MAGIC = CFlashSession::transferInfo(8192, 0, 5, 0x51585458);
} // namespace

INSTANTIATE_TEST_SUITE_P(
    Records, CNegotiationTest,
    ::testing::Values(
        SNegotiationCase {"Offer", ti(8192, 0, 5), {}, 0, {ti(8192, 0, 5)}, 115200},
        SNegotiationCase {"Lower", ti(4096, 0, 3), {}, 0, {ti(4096, 0, 3)}, 38400},
        // No switch at the rate the port already runs at: no close either.
        SNegotiationCase {"SameRate", ti(8192, 0, 1), {}, 0, {ti(8192, 0, 1)}, SENTINEL_RATE},
        SNegotiationCase {"Higher", ti(16384, 0, 5), ti(8192, 0, 5), 0, {ti(8192, 0, 5), ti(8192, 0, 5)}, 115200},
        // The reserved byte is lowered although the block size was lower.
        SNegotiationCase {"ReservedLowered", ti(4096, 1, 5), {}, 0, {ti(4096, 0, 5), ti(4096, 0, 5)}, 115200},
        // Echoed as it came; the simulated device then sends a good record.
        SNegotiationCase {"BadMagicEchoed", BAD_MAGIC, {}, 0, {BAD_MAGIC, ti(8192, 0, 5)}, 115200},
        SNegotiationCase {"Silence", {}, {}, 1, {}, SENTINEL_RATE},
        // No room for data: refused, not acknowledged.
        SNegotiationCase {"BlockOf16", ti(16, 0, 5), {}, 1, {}, SENTINEL_RATE}),
    [](const ::testing::TestParamInfo<SNegotiationCase>& a_roInfo) { return std::string(a_roInfo.param.pcName); });

TEST_F(CStepTest, CancelWhileReadingTransferInformation)
{
    SBootOptions oConfig;
    oConfig.m_oDeviceHeader = serialized(deviceHeader());
    oConfig.m_oFlash.m_bSilentTransferInfo = true;
    CDownloadHandler oHandler(0, 0, 0);
    CBootDevice oSim(oConfig);
    connectAndExchangeHeader(oHandler, oSim);
    m_oDriver.thenCancelProgress(CDialogDriver::labelContains("Reading transfer information"));
    EXPECT_EQ(oHandler.exchangeTransferInfo(nullptr), CDownloadHandlerIf::E_RESULT_CANCELED);
    oSim.stop();
    EXPECT_TRUE(oSim.flash().m_oTransferInfoReceived.empty());
}

TEST_F(CStepTest, TransferInformationWithoutPortFailsAtOnce)
{
    CDownloadHandler oHandler(0, 0, 0);
    EXPECT_EQ(oHandler.exchangeTransferInfo(nullptr), CDownloadHandlerIf::E_RESULT_FAILED);
    EXPECT_TRUE(m_oDriver.records().isEmpty());
}

// A boot program that keeps talking, read out of step: every 8 bytes the
// tool reads are echoed and none is a record, so only the give-up time or
// Cancel can end the negotiation, whatever the line carries. The two fast
// talkers never leave the line idle while they talk, so the tool never has
// an idle pass to see its timer or Cancel on: only its pace lets them in.
struct STalkCase
{
    const char* pcName;
    NBootSim::SFlashOptions::ETalk eTalk;
    std::size_t uLeastEchoes; // within the (shortened) give-up time
};

class CTalkingDeviceTest : public CStepTest, public ::testing::WithParamInterface<STalkCase>
{
protected:
    SBootOptions talkOptions() const
    {
        SBootOptions oConfig;
        oConfig.m_oDeviceHeader = serialized(deviceHeader());
        oConfig.m_oFlash.m_eTalk = GetParam().eTalk;
        return oConfig;
    }

    // Nothing but echoes came back, each the 8 bytes as the tool read them.
    static void expectOnlyEchoes(const NBootSim::SFlashRecord& a_roRecord, std::size_t a_uLeast)
    {
        EXPECT_GE(a_roRecord.m_oTransferInfoReceived.size(), a_uLeast);
        const std::vector<std::uint8_t> oRead = CFlashSession::outOfStepRecord();
        for (const std::vector<std::uint8_t>& roEcho : a_roRecord.m_oTransferInfoReceived)
            ASSERT_EQ(roEcho, oRead);
    }
};

namespace
{
// 10 s become 100 ms.
constexpr int TALK_GIVE_UP_DIVISOR = 100;
// What a loaded machine (sanitizers, a parallel test run) may add to a
// bound.
constexpr qint64 LOAD_MARGIN_MS = 400;
constexpr qint64 POLL_INTERVAL_MS = 50;
} // namespace

// Also the disconnect that follows keeps its bound: it drops what is still
// arriving for no longer than a poll interval.
TEST_P(CTalkingDeviceTest, NegotiationGivesUpAtItsTime)
{
    CDownloadHandler oHandler(0, 0, 0);
    CBootDevice oSim(talkOptions());
    connectAndExchangeHeader(oHandler, oSim);
    CDownloadHandler::setGiveUpTimeDivisorForTest(TALK_GIVE_UP_DIVISOR);
    QElapsedTimer oClock;
    oClock.start();
    const int iResult = oHandler.exchangeTransferInfo(nullptr);
    const qint64 i64Negotiation = oClock.restart();
    oHandler.disconnectBootloader(nullptr);
    const qint64 i64Disconnect = oClock.elapsed();
    CDownloadHandler::setGiveUpTimeDivisorForTest(GIVE_UP_DIVISOR);

    EXPECT_EQ(iResult, CDownloadHandlerIf::E_RESULT_FAILED);
    const qint64 i64GiveUp = 10000 / TALK_GIVE_UP_DIVISOR;
    EXPECT_GE(i64Negotiation, i64GiveUp);
    EXPECT_LE(i64Negotiation, i64GiveUp + LOAD_MARGIN_MS);
    EXPECT_LE(i64Disconnect, POLL_INTERVAL_MS + LOAD_MARGIN_MS);
    EXPECT_FALSE(isOpenByAnyone(oSim.port()));
    oSim.stop();
    expectOnlyEchoes(oSim.flash(), GetParam().uLeastEchoes);
}

// Cancel is pressed once the device has sent a record's worth of bytes
// since the negotiation began; the give-up time is 5 s here.
TEST_P(CTalkingDeviceTest, CancelEndsTheNegotiationAtOnce)
{
    CDownloadHandler oHandler(0, 0, 0);
    CBootDevice oSim(talkOptions());
    connectAndExchangeHeader(oHandler, oSim);
    CDownloadHandler::setGiveUpTimeDivisorForTest(2);
    const std::uint64_t ui64Before = oSim.flash().m_ui64BytesTalked;
    const CDialogDriver::TCondition oReading = CDialogDriver::labelContains("Reading transfer information");
    m_oDriver.thenCancelProgress([&oSim, ui64Before, oReading](QWidget* a_poWidget) {
        return oReading(a_poWidget) && oSim.flash().m_ui64BytesTalked >= ui64Before + 8;
    });
    QElapsedTimer oClock;
    oClock.start();
    const int iResult = oHandler.exchangeTransferInfo(nullptr);
    const qint64 i64Elapsed = oClock.elapsed();
    CDownloadHandler::setGiveUpTimeDivisorForTest(GIVE_UP_DIVISOR);

    EXPECT_EQ(iResult, CDownloadHandlerIf::E_RESULT_CANCELED);
    // A byte now and then: 8 bytes take 160 ms.
    EXPECT_LE(i64Elapsed, 160 + POLL_INTERVAL_MS + LOAD_MARGIN_MS);
    oHandler.disconnectBootloader(nullptr);
    oSim.stop();
    expectOnlyEchoes(oSim.flash(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Talk, CTalkingDeviceTest,
    ::testing::Values(STalkCase {"AnswersEveryEchoAtOnce", NBootSim::SFlashOptions::E_TALK_ANSWER_EVERY_ECHO, 2},
                      STalkCase {"WithoutPause", NBootSim::SFlashOptions::E_TALK_WITHOUT_PAUSE, 2},
                      STalkCase {"NowAndThen", NBootSim::SFlashOptions::E_TALK_NOW_AND_THEN, 0}),
    [](const ::testing::TestParamInfo<STalkCase>& a_roInfo) { return std::string(a_roInfo.param.pcName); });

// ---------------------------------------------------------------------------
// Header exchange

TEST_F(CStepTest, NoSendsKillFollowedByTheFileHeader)
{
    SBootOptions oConfig;
    oConfig.m_oDeviceHeader = serialized(deviceHeader());
    CBootDevice oSim(oConfig);
    oSim.start();
    m_oDriver.thenClick(QMessageBox::No);
    CDownloadHandler oHandler(0, 0, 0);
    const QString oPort = oSim.port();
    ASSERT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oPort}, {bootDevice(oPort)}), 0);
    NFirmware::CHeader oDevice;
    const NFirmware::CHeader oFile = fileHeader(100);
    EXPECT_EQ(oHandler.exchangeHeader(nullptr, "IGX3", &oDevice, &oFile, 0), CDownloadHandlerIf::E_RESULT_CANCELED);
    ASSERT_TRUE(oSim.waitUntilDone(2000));

    std::vector<std::uint8_t> oExpected = serialized(oFile);
    oExpected[0] = 'K';
    oExpected[1] = 'I';
    oExpected[2] = 'L';
    oExpected[3] = 'L';
    EXPECT_EQ(oSim.session().m_oToolHeader, oExpected);
    EXPECT_TRUE(oSim.session().m_bKilled);
    EXPECT_TRUE(oDevice == deviceHeader());
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 1);
    EXPECT_EQ(oBoxes[0].m_oButtons, (QStringList {"Yes", "No"}));
    EXPECT_EQ(oBoxes[0].m_oTitle, "");
}

TEST_F(CStepTest, CancelWhileReadingTheHeaderSendsNothing)
{
    SBootOptions oConfig;
    oConfig.m_oDeviceHeader = serialized(deviceHeader());
    oConfig.m_oDeviceHeader.resize(47);
    CBootDevice oSim(oConfig);
    oSim.start();
    m_oDriver.thenCancelProgress(CDialogDriver::labelContains("Reading device information"));
    CDownloadHandler oHandler(0, 0, 0);
    const QString oPort = oSim.port();
    ASSERT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oPort}, {bootDevice(oPort)}), 0);
    NFirmware::CHeader oDevice;
    const NFirmware::CHeader oFile = fileHeader(100);
    EXPECT_EQ(oHandler.exchangeHeader(nullptr, "IGX3", &oDevice, &oFile, 0), CDownloadHandlerIf::E_RESULT_CANCELED);
    oHandler.disconnectBootloader(nullptr);
    oSim.stop();
    EXPECT_TRUE(oSim.session().m_oToolHeader.empty());
    EXPECT_TRUE(m_oDriver.records("QMessageBox").isEmpty());
}

// 47 bytes, then nothing: a short header once the give-up time has passed
// (200 s, here shortened).
TEST_F(CStepTest, ShortHeaderFailsAfterTheGiveUpTime)
{
    SBootOptions oConfig;
    oConfig.m_oDeviceHeader = serialized(deviceHeader());
    oConfig.m_uHeaderLength = 47;
    CBootDevice oSim(oConfig);
    oSim.start();
    CDownloadHandler oHandler(0, 0, 0);
    const QString oPort = oSim.port();
    ASSERT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oPort}, {bootDevice(oPort)}), 0);
    CDownloadHandler::setGiveUpTimeDivisorForTest(400);
    NFirmware::CHeader oDevice;
    const NFirmware::CHeader oFile = fileHeader(100);
    const int iResult = oHandler.exchangeHeader(nullptr, "IGX3", &oDevice, &oFile, 0);
    CDownloadHandler::setGiveUpTimeDivisorForTest(GIVE_UP_DIVISOR);
    EXPECT_EQ(iResult, CDownloadHandlerIf::E_RESULT_FAILED);
    oSim.stop();
    EXPECT_TRUE(oSim.session().m_oToolHeader.empty());
    EXPECT_TRUE(m_oDriver.records("QMessageBox").isEmpty());
}

TEST_F(CStepTest, RefusedFileShowsTheCheckBoxAndWritesNothing)
{
    SBootOptions oConfig;
    oConfig.m_oDeviceHeader = serialized(deviceHeader());
    CBootDevice oSim(oConfig);
    oSim.start();
    m_oDriver.thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    const QString oPort = oSim.port();
    ASSERT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oPort}, {bootDevice(oPort)}), 0);
    NFirmware::CHeader oDevice;
    NFirmware::CHeader oFile = fileHeader(100);
    oFile.setDeviceID(CDeviceID(1, 5, 1));
    EXPECT_EQ(oHandler.exchangeHeader(nullptr, "IGX3", &oDevice, &oFile, 0),
              CDownloadHandlerIf::E_RESULT_ERROR_SHOWN);
    oHandler.disconnectBootloader(nullptr);
    oSim.stop();
    EXPECT_TRUE(oSim.session().m_oToolHeader.empty());
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 1);
    EXPECT_TRUE(oBoxes[0].m_oText.startsWith("Wrong device!"));
}

// Magic 0 means the magic the handler heard: here the bootloader updater,
// which takes a bootloader file.
TEST_F(CStepTest, MagicZeroUsesTheHeardUpdater)
{
    SBootOptions oConfig;
    oConfig.m_oAnnounce.m_strRequest = "BLUP";
    oConfig.m_oDeviceHeader = serialized(deviceHeader());
    CBootDevice oSim(oConfig);
    oSim.start();
    m_oDriver.thenClick(QMessageBox::No);
    CDownloadHandler oHandler(0, 0, 0);
    const QString oPort = oSim.port();
    ASSERT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oPort}, {bootDevice(oPort, NFirmware::MAGIC_BLUP)}), 0);
    EXPECT_EQ(oHandler.getBootloaderMagic(), NFirmware::MAGIC_BLUP);
    NFirmware::CHeader oDevice;
    const NFirmware::CHeader oFile = fileHeader(100, NFirmware::MAGIC_QXBL);
    EXPECT_EQ(oHandler.exchangeHeader(nullptr, "IGX3", &oDevice, &oFile, 0), CDownloadHandlerIf::E_RESULT_CANCELED);
    oSim.stop();
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 1);
    EXPECT_EQ(text(oBoxes[0].m_oInformativeText), "Do you really want to install bootloader version 1.1.0.0?");
}

TEST_F(CStepTest, HeaderExchangeWithoutPortFailsAtOnce)
{
    CDownloadHandler oHandler(0, 0, 0);
    NFirmware::CHeader oDevice;
    const NFirmware::CHeader oFile = fileHeader(100);
    EXPECT_EQ(oHandler.exchangeHeader(nullptr, "IGX3", &oDevice, &oFile, 0), CDownloadHandlerIf::E_RESULT_FAILED);
    EXPECT_TRUE(m_oDriver.records().isEmpty());
}

// ---------------------------------------------------------------------------
// Handshake

// R = 5000, B = 3000 from C = 0: the labels follow the counter, "KILL" goes
// out at the poll that sees C = 9050, then every 22nd poll.
TEST_F(CStepTest, CountdownLabelsAndKillCadence)
{
    SBootOptions oConfig;
    oConfig.m_uKillsBeforeStart = 2;
    CBootDevice oSim(oConfig);
    oSim.start();
    CHandshakeProbe oHandler(5000, 1000, 3000);
    QList<QSerialPort*> oPorts;
    int iResult = 0;
    QElapsedTimer oClock;
    oClock.start();
    oHandler.openDevicePort(nullptr, oSim.port(), &oPorts, &iResult);
    ASSERT_EQ(iResult, 0);
    oHandler.listenForBootloader(nullptr, "IGX3", oPorts, CHandshakeProbe::E_LISTEN_COUNTDOWN, 0, &iResult);
    const qint64 i64Elapsed = oClock.elapsed();
    EXPECT_TRUE(oSim.waitForAnswer());
    oSim.stop();

    EXPECT_EQ(iResult, 0);
    EXPECT_EQ(oHandler.getBootloaderMagic(), NFirmware::MAGIC_QXBL);
        EXPECT_EQ(oSim.beforeAnswer(), (std::vector<std::uint8_t> {'K', 'I', 'L', 'L', 'K', 'I', 'L', 'L'}));
    ASSERT_EQ(oSim.killTimesMs().size(), 2u);
    // 22 polls of at least 50 ms each between the two. The times are when
    // the boot program read them, on its own thread: a loaded machine that
    // reads the first one late shortens the gap seen here, so only 20 polls
    // are counted on.
    EXPECT_GE(oSim.killTimesMs()[1] - oSim.killTimesMs()[0], 20u * 50u);
    EXPECT_GE(i64Elapsed, 182 * 50 + 22 * 50);
    const QStringList oExpected {"Resetting IGX3 in 5 seconds",
                                 "Resetting IGX3 in 4 seconds",
                                 "Resetting IGX3 in 3 seconds",
                                 "Resetting IGX3 in 2 seconds",
                                 "Resetting IGX3 in 1 seconds",
                                 "Resetting IGX3 in 0 seconds",
                                 "Connecting to bootloader of IGX3 in 3 seconds",
                                 "Connecting to bootloader of IGX3 in 2 seconds",
                                 "Connecting to bootloader of IGX3 in 1 seconds",
                                 "Connecting to bootloader of IGX3 in 0 seconds",
                                 "Connecting to bootloader of IGX3"};
    EXPECT_EQ(progressLabels(m_oDriver), oExpected);
}

// A stray byte makes the first group "?QXB", which is dropped: that request
// is missed, and the next one, after the line was idle, is heard.
TEST_F(CStepTest, StrayByteMissesTheFirstRequest)
{
    SBootOptions oConfig;
    oConfig.m_oAnnounce.m_bStrayByte = true;
    oConfig.m_oAnnounce.m_ui32PeriodMs = 600;
    CBootDevice oSim(oConfig);
    oSim.start();
    CHandshakeProbe oHandler(0, 0, 0);
    QList<QSerialPort*> oPorts;
    int iResult = 0;
    oHandler.openDevicePort(nullptr, oSim.port(), &oPorts, &iResult);
    ASSERT_EQ(iResult, 0);
    QElapsedTimer oClock;
    oClock.start();
    oHandler.listenForBootloader(nullptr, "IGX3", oPorts, CHandshakeProbe::E_LISTEN_MANUAL, 0, &iResult);
    const qint64 i64Elapsed = oClock.elapsed();
    EXPECT_TRUE(oSim.waitForAnswer());
    oSim.stop();
    EXPECT_EQ(iResult, 0);
    EXPECT_EQ(oHandler.getBootloaderMagic(), NFirmware::MAGIC_QXBL);
    EXPECT_GE(i64Elapsed, 500);
    EXPECT_TRUE(oSim.beforeAnswer().empty());
}

// A request left on the line before the tool took the port is stale: it is
// dropped when the port opens, and only the boot program's own request,
// after the first "KILL", is answered.
TEST_F(CStepTest, StaleRequestBeforeTheOpenIsNotHeard)
{
    SBootOptions oConfig;
    oConfig.m_uKillsBeforeStart = 1;
    CBootDevice oSim(oConfig);
    const char acStale[] = {'Q', 'X', 'B', 'L'};
    ASSERT_EQ(::write(oSim.master(), acStale, sizeof(acStale)), static_cast<ssize_t>(sizeof(acStale)));
    oSim.start();
    CHandshakeProbe oHandler(0, 0, 0);
    QList<QSerialPort*> oPorts;
    int iResult = 0;
    oHandler.openDevicePort(nullptr, oSim.port(), &oPorts, &iResult);
    ASSERT_EQ(iResult, 0);
    oHandler.listenForBootloader(nullptr, "IGX3", oPorts, CHandshakeProbe::E_LISTEN_COUNTDOWN, 0, &iResult);
    EXPECT_TRUE(oSim.waitForAnswer());
    oSim.stop();
    EXPECT_EQ(iResult, 0);
    EXPECT_EQ(oHandler.getBootloaderMagic(), NFirmware::MAGIC_QXBL);
    EXPECT_EQ(oSim.beforeAnswer(), (std::vector<std::uint8_t> {'K', 'I', 'L', 'L'}));
}

// Another holder keeps the port: retried without a dialog for the (shortened)
// 10 s, then the box.
TEST_F(CStepTest, PortHeldByAnotherHolderCannotBeOpened)
{
    NSerialSim::CPseudoTerminal oPty;
    const QString oPort = QString::fromStdString(oPty.slavePath());
    QSerialPort oHolder(oPort);
    ASSERT_TRUE(oHolder.open(QIODevice::ReadWrite));
    m_oDriver.thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    QElapsedTimer oClock;
    oClock.start();
    EXPECT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oPort}, {bootDevice(oPort)}),
              CDownloadHandlerIf::E_RESULT_ERROR_SHOWN);
    EXPECT_GE(oClock.elapsed(), 10000 / GIVE_UP_DIVISOR);
    const QList<CDialogRecord> oRecords = m_oDriver.records();
    ASSERT_EQ(oRecords.size(), 1);
    EXPECT_EQ(oRecords[0].m_oTitle, "Error");
    EXPECT_EQ(oRecords[0].m_oText, "Could not open port for bootloader.");
    EXPECT_TRUE(oPty.read(16, 20).empty());
}

TEST_F(CStepTest, CancelWhileTryingToOpenPortsReportsNoPort)
{
    m_oDriver.thenClick(QMessageBox::Ok)
        .thenCancelProgress(CDialogDriver::labelContains("Trying to open port"))
        .thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    EXPECT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {"/dev/qft-no-such-port"}, {}),
              CDownloadHandlerIf::E_RESULT_ERROR_SHOWN);
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 2);
    EXPECT_EQ(oBoxes[1].m_oText, "No available port found.");
    EXPECT_EQ(oBoxes[1].m_iIcon, int(QMessageBox::Critical));
}

TEST_F(CStepTest, CancelWhileListeningAndInTheRequestBox)
{
    NSerialSim::CPseudoTerminal oPty;
    const QString oPort = QString::fromStdString(oPty.slavePath());
    m_oDriver.thenClick(QMessageBox::Ok).thenCancelProgress(CDialogDriver::labelContains("Please, restart"));
    {
        CDownloadHandler oHandler(0, 0, 0);
        EXPECT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oPort}, {}), CDownloadHandlerIf::E_RESULT_CANCELED);
        EXPECT_EQ(oHandler.getBootloaderMagic(), 0u);
    }
    m_oDriver.thenClick(QMessageBox::Cancel);
    CDownloadHandler oHandler(0, 0, 0);
    EXPECT_EQ(oHandler.connectBootloader(nullptr, "IGX3", {oPort}, {}), CDownloadHandlerIf::E_RESULT_CANCELED);
    EXPECT_EQ(m_oDriver.records("QMessageBox").size(), 2);
    // Manual mode writes nothing, and a cancelled request opens no port.
    EXPECT_TRUE(oPty.read(16, 20).empty());
    QSerialPort oProbe(oPort);
    EXPECT_TRUE(oProbe.open(QIODevice::ReadWrite));
}

// An old stepper driver listed in its boot program still takes the manual
// road: the version rule comes before the magic.
TEST_F(CStepTest, OldStepperDriverIsRestartedByHand)
{
    m_oDriver.thenClick(QMessageBox::Cancel);
    CDownloadHandler oHandler(0, 0, 0);
    TDeviceInfo oStepper = bootDevice("/dev/qft-no-such-port");
    oStepper.m_oDeviceID = CDeviceID(2, 1, 1);
    oStepper.m_oBootloaderVersion = NFirmware::CVersion(0, 20, 1, 11054);
    oStepper.m_oFirmwareVersion = NFirmware::CVersion(1, 0, 0, 11097);
    EXPECT_EQ(oHandler.connectBootloader(nullptr, "SDX002", {}, {oStepper}), CDownloadHandlerIf::E_RESULT_CANCELED);
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 1);
    EXPECT_EQ(oBoxes[0].m_oTitle, "Request");
}

// ---------------------------------------------------------------------------
// Device choice

TEST_F(CStepTest, DeviceChoice)
{
    CDownloadHandler oHandler(0, 0, 0);
    TDeviceInfo oFirst = bootDevice("/dev/ttyA");
    TDeviceInfo oSecond = bootDevice("/dev/ttyB");
    oSecond.m_oFirmwareVersion = NFirmware::CVersion(2, 10, 300, 40000);
    int iIndex = -1;
    EXPECT_EQ(oHandler.selectDevice(nullptr, {oSecond}, &iIndex), 0);
    EXPECT_EQ(iIndex, 0);
    EXPECT_TRUE(m_oDriver.records().isEmpty());

    QStringList oItems;
    m_oDriver.then({[&oItems](QWidget* a_poWidget) {
        QInputDialog* poDialog = qobject_cast<QInputDialog*>(a_poWidget);
        ASSERT_NE(poDialog, nullptr);
        oItems = poDialog->comboBoxItems();
        poDialog->setTextValue(oItems.value(1));
        poDialog->accept();
    }});
    EXPECT_EQ(oHandler.selectDevice(nullptr, {oFirst, oSecond}, &iIndex), 0);
    EXPECT_EQ(iIndex, 1);
    EXPECT_EQ(oItems, (QStringList {"/dev/ttyA: firmware version: 1.0.0.0",
                                    "/dev/ttyB: firmware version: 2.10.300.40000"}));
    ASSERT_EQ(m_oDriver.records().size(), 1);
    EXPECT_EQ(m_oDriver.records()[0].m_oTitle, "2 compatible devices.");

    m_oDriver.thenReject().thenClick(QMessageBox::Ok);
    EXPECT_EQ(oHandler.selectDevice(nullptr, {oFirst, oSecond}, &iIndex), CDownloadHandlerIf::E_RESULT_ERROR_SHOWN);
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 1);
    EXPECT_EQ(oBoxes[0].m_oTitle, "Error");
    EXPECT_EQ(oBoxes[0].m_oText, "Error selecting device.");
}

// ---------------------------------------------------------------------------
// Small port operations

TEST_F(CStepTest, ReadBytesReportsCancelWithTheLastByte)
{
    NSerialSim::CPseudoTerminal oPty;
    QSerialPort oPort(QString::fromStdString(oPty.slavePath()));
    ASSERT_TRUE(oPort.open(QIODevice::ReadWrite));
    ASSERT_TRUE(oPty.write(std::vector<std::uint8_t> {0x42}));
    QProgressDialog oProgress;
    oProgress.cancel();
    CDownloadHandler oHandler(0, 0, 0);
    quint8 ui8Byte = 0;
    bool bCanceled = false;
    EXPECT_EQ(oHandler.readBytes(&oPort, &ui8Byte, 1, &oProgress, &bCanceled), 1);
    EXPECT_TRUE(bCanceled);
    EXPECT_EQ(ui8Byte, 0x42);
}

TEST_F(CStepTest, SetBaudrateLeavesThePortAloneForTheSameOrAnUnknownIndex)
{
    NSerialSim::CPseudoTerminal oPty;
    QSerialPort oPort(QString::fromStdString(oPty.slavePath()));
    ASSERT_TRUE(oPort.open(QIODevice::ReadWrite));
    CDownloadHandler oHandler(0, 0, 0);
    ASSERT_TRUE(oHandler.setBaudrate(&oPort, 1));
    EXPECT_EQ(oPty.baudRate(), 9600u);
    ASSERT_TRUE(NBootSim::setLineRate(oPty.masterHandle(), SENTINEL_RATE));
    EXPECT_TRUE(oHandler.setBaudrate(&oPort, 1));
    EXPECT_FALSE(oHandler.setBaudrate(&oPort, 6));
    EXPECT_FALSE(oHandler.setBaudrate(&oPort, 7));
    EXPECT_TRUE(oPort.isOpen());
    EXPECT_EQ(oPty.baudRate(), SENTINEL_RATE);
    EXPECT_TRUE(oHandler.setBaudrate(&oPort, 0));
    EXPECT_EQ(oPty.baudRate(), 2400u);
    EXPECT_TRUE(oPort.isOpen());
}

TEST_F(CStepTest, SendDataWithoutPortFails)
{
    m_oDriver.thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    const NFirmware::CHeader oFile = fileHeader(100);
    EXPECT_FALSE(oHandler.sendData(nullptr, &oFile, writeFlashFile(oFile, 100)));
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 1);
    EXPECT_EQ(oBoxes[0].m_oText, "Could not flash device, because an error occured");
}

} // namespace NDownloadHandlerTest
