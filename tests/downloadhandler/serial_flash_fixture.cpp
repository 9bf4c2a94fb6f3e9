/*
 * Supplies what the serial flash tests share: matching headers, a flash file on disk, a simulated
 * boot program on a pseudo terminal, and the sequence of handler calls that makes up a flash. A
 * test usually writes a file, turns it into options with flashOptions, builds and starts a
 * CBootDevice, queues the dialog clicks and then calls runFlash on the device's port. The clicks
 * have to be queued first, because the dialogs hold up the handler's calls. Afterwards the test
 * compares the returned outcome with what the simulated side recorded.
 */
#include "serial_flash_fixture.h"

#include "downloadhandler/download_handler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QSerialPort>
#include <QTest>

namespace NDownloadHandlerTest
{

namespace
{
// Settings land in a directory of the test run, before anything reads them.
class CSettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", m_oDir.path().toUtf8());
        // Shortens the handler's give-up times for the whole process; the value holds until a test
        // sets another, as one that needs the full times must do.
        NDownloadHandler::CDownloadHandler::setGiveUpTimeDivisorForTest(GIVE_UP_DIVISOR);
    }

private:
    // A member, so that the folder lasts as long as the environment object, which googletest owns,
    // and not just for SetUp.
    QTemporaryDir m_oDir;
};
// Initialised before main() runs, and so registered before RUN_ALL_TESTS, as googletest requires.
const ::testing::Environment* const g_poEnvironment = ::testing::AddGlobalTestEnvironment(new CSettingsEnvironment);
} // namespace

// Agrees with fileHeader in identity and hardware version, so the pair passes the file check
// unless a test changes one of them.
NFirmware::CHeader deviceHeader(quint32 a_ui32Magic, const NFirmware::CVersion& a_roVersion)
{
    NFirmware::CHeader oHeader(a_ui32Magic, 0x08004000, 0, 48, 100000, 0x12345678, 0);
    oHeader.setDeviceID(CDeviceID(1, 7, 1));
    oHeader.setHardwareVersionNumber(NFirmware::CVersion(1, 0, 0, 0));
    oHeader.setSoftwareVersionNumber(a_roVersion);
    return oHeader;
}

NFirmware::CHeader fileHeader(quint32 a_ui32Size, quint32 a_ui32Magic)
{
    NFirmware::CHeader oHeader(a_ui32Magic, 0x08004000, 0, 48, a_ui32Size, 0xCAFEBABE, 0);
    oHeader.setDeviceID(CDeviceID(1, 7, 1));
    oHeader.setHardwareVersionNumber(NFirmware::CVersion(1, 0, 0, 0));
    oHeader.setSoftwareVersionNumber(NFirmware::CVersion(1, 1, 0, 0));
    return oHeader;
}

// The buffer is exactly the 48 bytes that writeFlashFile puts in front of the image; the two sizes
// must stay equal.
std::vector<std::uint8_t> serialized(const NFirmware::CHeader& a_roHeader)
{
    std::vector<std::uint8_t> oBytes(48, 0);
    a_roHeader.serialize(oBytes.data(), 48);
    return oBytes;
}

TDeviceInfo bootDevice(const QString& a_oPort, quint32 a_ui32Magic)
{
    TDeviceInfo oDevice;
    oDevice.m_oPort = a_oPort;
    oDevice.m_ui32MagicNumber = a_ui32Magic;
    oDevice.m_oDeviceID = CDeviceID(1, 7, 1);
    oDevice.m_oHardwareVersion = NFirmware::CVersion(1, 0, 0, 0);
    oDevice.m_oFirmwareVersion = NFirmware::CVersion(1, 0, 0, 0);
    oDevice.m_oBootloaderVersion = NFirmware::CVersion(0, 30, 0, 0);
    return oDevice;
}

// Any failed open counts as held, so the result is also true for a port that no longer exists.
bool isOpenByAnyone(const QString& a_oPort)
{
    // A port the handler still holds cannot be opened again.
    QSerialPort oProbe(a_oPort);
    const bool bFree = oProbe.open(QIODevice::ReadWrite);
    oProbe.close();
    return !bFree;
}

// The main window's order: each step after the one before gave 0, then
// always disconnectBootloader.
SFlashOutcome runFlash(NDownloadHandler::CDownloadHandler& a_roHandler, const TPortList& a_roPorts, const TDeviceList& a_roDevices,
                       const NFirmware::CHeader& a_roFileHeader, const QString& a_oFile)
{
    // A step that is not reached keeps its initial value here: after a cancelled header exchange
    // iTransferInfo is still -1.
    SFlashOutcome oOutcome;
    NFirmware::CHeader oDeviceHeader;
    oOutcome.iConnect = a_roHandler.connectBootloader(nullptr, "IGX3", a_roPorts, a_roDevices);
    // Read while still connected; the second reading after disconnectBootloader shows what the
    // handler keeps.
    oOutcome.ui32Magic = a_roHandler.getBootloaderMagic();
    if (oOutcome.iConnect == NDownloadHandler::CDownloadHandlerIf::E_RESULT_OK)
    {
        oOutcome.iHeader = a_roHandler.exchangeHeader(nullptr, "IGX3", &oDeviceHeader, &a_roFileHeader, oOutcome.ui32Magic);
        if (oOutcome.iHeader == NDownloadHandler::CDownloadHandlerIf::E_RESULT_OK)
        {
            oOutcome.iTransferInfo = a_roHandler.exchangeTransferInfo(nullptr);
            if (oOutcome.iTransferInfo == NDownloadHandler::CDownloadHandlerIf::E_RESULT_OK)
                oOutcome.bSent = a_roHandler.sendData(nullptr, &a_roFileHeader, a_oFile);
        }
    }
    a_roHandler.disconnectBootloader(nullptr);
    oOutcome.ui32MagicAfterDisconnect = a_roHandler.getBootloaderMagic();
    return oOutcome;
}


void CSerialFlashTest::SetUp()
{
    ASSERT_TRUE(m_oDir.isValid());
    m_oDriver.start();
}

void CSerialFlashTest::TearDown()
{
    m_oDriver.stop();
}

// Writes the serialized header and then a_ui32Written image bytes. That count need not match the
// size in the header, so a test can make a file that is too short or too long.
QString CSerialFlashTest::writeFlashFile(const NFirmware::CHeader& a_roHeader, quint32 a_ui32Written)
{
    // Named by the image size only: a second call with the same size in one test overwrites the
    // first file.
    const QString oPath = m_oDir.filePath(QString("flash_%1.fwf").arg(a_ui32Written));
    QFile oFile(oPath);
    EXPECT_TRUE(oFile.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> oHeader = serialized(a_roHeader);
    oFile.write(reinterpret_cast<const char*>(oHeader.data()), 48);
    QByteArray oImage(static_cast<int>(a_ui32Written), '\0');
    // The shifted term keeps the pattern from repeating every 256 bytes, so a block stored at the
    // wrong place shows up: byte 0 is 7, but byte 256 is 6.
    for (int i = 0; i < oImage.size(); ++i)
        oImage[i] = static_cast<char>((i * 131 + 7) ^ (i >> 8));
    oFile.write(oImage);
    return oPath;
}

// For a flash expected to run through: Yes answers the question, OK the closing message. The
// caller must have started a_roSim.
SFlashOutcome CSerialFlashTest::flashAnswered(CBootDevice& a_roSim, const NFirmware::CHeader& a_roFileHeader,
                                              const QString& a_oFile)
{
    m_oDriver.thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    NDownloadHandler::CDownloadHandler oHandler(0, 0, 0);
    const QString oPort = a_roSim.port();
    return runFlash(oHandler, {oPort}, {bootDevice(oPort)}, a_roFileHeader, a_oFile);
}

SBootOptions CSerialFlashTest::flashOptions(const QString& a_oFile)
{
    SBootOptions oOptions;
    oOptions.m_oDeviceHeader = serialized(deviceHeader());
    oOptions.m_oFlash.m_oTransferInfo = NBootSim::CFlashSession::transferInfo(8192, 0, 5);
    QFile oFile(a_oFile);
    if (oFile.open(QIODevice::ReadOnly))
    {
        const QByteArray oBytes = oFile.readAll();
        // The expected memory is the whole file, header included: 20048 bytes for an image of
        // 20000.
        oOptions.m_oFlash.m_oFile.assign(oBytes.begin(), oBytes.end());
    }
    return oOptions;
}

SBootOptions::SBootOptions()
{
    // Far enough apart that the tool has answered one request before the
    // next: it reads the header that follows as the header.
    m_oAnnounce.m_ui32PeriodMs = 1000;
}

// m_oBoot is built on the handle of m_oPty, so m_oPty has to be declared before it in the class.
CBootDevice::CBootDevice(const SBootOptions& a_roOptions)
    : m_oFlash(a_roOptions.m_oFlash), m_oBoot(m_oPty.masterHandle())
{
    addPhases(a_roOptions);
}

// Uses a master handle that the caller already has, together with the port name that belongs to
// it.
CBootDevice::CBootDevice(const SBootOptions& a_roOptions, int a_iGivenMaster, const QString& a_oPort)
    : m_oPty(a_iGivenMaster), m_oPort(a_oPort), m_oFlash(a_roOptions.m_oFlash), m_oBoot(m_oPty.masterHandle())
{
    addPhases(a_roOptions);
}

// The order of the calls is the order of the session: taking over the line, waiting for kills,
// announcement and header, then the flash. The first two and the last are added only if the
// options ask for them.
void CBootDevice::addPhases(const SBootOptions& a_roOptions)
{
    if (a_roOptions.m_oTakeOverWhen)
        m_oBoot.addPhase(NBootSim::CFlashSession::takeOverLine(a_roOptions.m_oTakeOverWhen, a_roOptions.m_oHandOver));
    if (a_roOptions.m_uKillsBeforeStart > 0)
        m_oBoot.addPhase(NBootSim::CFlashSession::waitForKills(a_roOptions.m_uKillsBeforeStart));
    NBootSim::SHeaderOptions oHeader;
    // Empty bytes mean that the default header of SHeaderOptions stays.
    if (!a_roOptions.m_oDeviceHeader.empty())
        oHeader.m_oHeader = a_roOptions.m_oDeviceHeader;
    oHeader.m_uHeaderLength = a_roOptions.m_uHeaderLength;
    oHeader.m_strRequest = a_roOptions.m_oAnnounce.m_strRequest;
    m_oBoot.addStandardPhases(a_roOptions.m_oAnnounce, oHeader);
    if (a_roOptions.m_bFlashPhases)
        m_oFlash.addFlashPhases(m_oBoot);
}

// What the tool sent before its first "QXFT", or everything if that never came: "KILLQXFT" gives
// "KILL".
std::vector<std::uint8_t> CBootDevice::beforeAnswer() const
{
    const std::vector<std::uint8_t> oBytes = m_oBoot.line().bytesFromTool();
    const long lAt = NBootSim::findText(oBytes, "QXFT");
    return lAt < 0 ? oBytes : std::vector<std::uint8_t>(oBytes.begin(), oBytes.begin() + lAt);
}

// Slides a window of four bytes over the tool's bytes and notes the time of the last byte of each
// "KILL", in whole milliseconds. "KILLKILL" gives two times, from the fourth and the eighth byte.
// The search ends at the first "QXFT".
std::vector<std::uint64_t> CBootDevice::killTimesMs() const
{
    std::vector<std::uint64_t> oTimes;
    std::string oTail;
    for (const NBootSim::SLineByte& roByte : m_oBoot.line().record())
    {
        // The record holds both directions; a device byte between two tool bytes must not split a
        // word.
        if (!roByte.m_bFromTool)
            continue;
        oTail.push_back(static_cast<char>(roByte.m_ui8Byte));
        if (oTail.size() > 4)
            oTail.erase(0, 1);
        if (oTail == "KILL")
            oTimes.push_back(roByte.m_ui64TimeUs / 1000);
        if (oTail == "QXFT")
            break;
    }
    return oTimes;
}

bool CBootDevice::waitForAnswer() const
{
    QElapsedTimer oClock;
    oClock.start();
    // Waits two seconds at most. qWait keeps the event loop running, so Qt objects on this thread
    // go on working meanwhile.
    while (!m_oBoot.session().m_bAnswered && oClock.elapsed() < 2000)
        QTest::qWait(5);
    // Asks once more, so an answer that came just as the time ran out still counts.
    return m_oBoot.session().m_bAnswered;
}

} // namespace NDownloadHandlerTest
