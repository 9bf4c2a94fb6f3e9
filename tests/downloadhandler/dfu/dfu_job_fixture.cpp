/*
 * Runs firmware download jobs against simulated USB devices and turns what the devices saw into
 * text and numbers that tests can compare. A test adds simulated devices to the mocked bed, builds
 * flash images on disk, and then drives a real download handler through connecting, header
 * exchange, transfer info and sending. Message boxes are answered by a scripted dialog driver, and
 * a box without a scripted step fails the test. The request records of a device are afterwards
 * condensed into short log lines or block numbers.
 */
#include "dfu_job_fixture.h"

#include "deviceconnection/device_connection_thread.h"
#include "firmware/magic_numbers.h"
#include "utilities/crc32.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace NDfuJobTest
{

namespace
{

// Pads to eight digits, so 4096 gives "0x00001000". The text takes 10 characters and a terminator,
// which fits the buffer.
std::string hex8(std::uint32_t a_ui32Value)
{
    char acText[16];
    std::snprintf(acText, sizeof acText, "0x%08X", a_ui32Value);
    return acText;
}

// Bits 5 and 6 of the request type tell standard, class and vendor requests apart. 0x21 masks to
// 0x20, a class request, and counts; 0x80, a standard descriptor read, masks to 0 and does not.
bool isDfuRequest(const NDfuSim::CRequestRecord& a_roRecord)
{
    return (a_roRecord.m_ui8RequestType & 0x60) == 0x20;
}

// Reads the little-endian address behind the command byte: the bytes 00 C0 00 08 give 0x0800C000.
// The caller must have checked that there are five bytes. Each byte is widened before the shift,
// so a top byte of 0x80 or more does not overflow a signed int.
std::uint32_t commandAddress(const std::vector<std::uint8_t>& a_roOut)
{
    return static_cast<std::uint32_t>(a_roOut[1]) | (static_cast<std::uint32_t>(a_roOut[2]) << 8) |
           (static_cast<std::uint32_t>(a_roOut[3]) << 16) | (static_cast<std::uint32_t>(a_roOut[4]) << 24);
}

} // namespace

// Replays the recorded requests in order and writes one line for each operation that matters, with
// " failed" added when the result was negative. Tests compare these lines literally, so a change
// of wording here breaks them.
std::vector<std::string> operationLog(const NDfuSim::CDfuSimDevice& a_roSim)
{
    const bool bCicFirst = a_roSim.config().m_bCicFirst;
    std::vector<std::string> oLog;
    // Remembers the last address set on the CIC setting, because the later read or write request
    // does not carry it.
    std::uint32_t ui32Register = 0;
    for (const NDfuSim::CRequestRecord& roRecord : a_roSim.requests())
    {
        if (!isDfuRequest(roRecord))
        {
            continue;
        }
        // The CIC is alternate setting 0 when it comes first, otherwise any other setting. With
        // m_bCicFirst false, setting 1 gives false == false, so it is the CIC, and setting 0 is
        // the flash.
        const bool bCic = (roRecord.m_ui8AlternateSetting == 0) == bCicFirst;
        const std::string strFailed = roRecord.m_iResult < 0 ? " failed" : "";
        const std::string strLength = " [" + std::to_string(roRecord.m_ui16Length) + "]";
        switch (roRecord.m_ui8Request)
        {
        case NDfuSim::E_DFU_DNLOAD:
            // Block number 0 marks a command, told apart by its first byte and length; data starts
            // at block 2. A download that fits neither pattern, such as the empty one that ends a
            // transfer, leaves no line.
            if (roRecord.m_ui16Value == 0 && roRecord.m_oOut.size() == 5 &&
                roRecord.m_oOut[0] == NDfuSim::DFUSE_CMD_SET_ADDRESS_POINTER)
            {
                if (bCic)
                {
                    // Setting a register address adds no line of its own; it shows up as the
                    // number in the next "read" or "write". Address 3 followed by 48 bytes of data
                    // becomes "write 3 [48]".
                    ui32Register = commandAddress(roRecord.m_oOut);
                }
                else
                {
                    oLog.push_back("address " + hex8(commandAddress(roRecord.m_oOut)) + strFailed);
                }
            }
            else if (roRecord.m_ui16Value == 0 && roRecord.m_oOut.size() == 1 &&
                     roRecord.m_oOut[0] == NDfuSim::DFUSE_CMD_ERASE)
            {
                oLog.push_back("erase" + strFailed);
            }
            else if (roRecord.m_ui16Value >= 2)
            {
                oLog.push_back(
                    (bCic ? "write " + std::to_string(ui32Register) : "block " + std::to_string(roRecord.m_ui16Value)) +
                    strLength + strFailed);
            }
            break;
        case NDfuSim::E_DFU_UPLOAD:
            // Uploads from the flash setting are left out; only register reads are logged.
            if (bCic && roRecord.m_ui16Value >= 2)
            {
                oLog.push_back("read " + std::to_string(ui32Register) + strFailed);
            }
            break;
        case NDfuSim::E_DFU_DETACH:
            oLog.push_back("detach" + strFailed);
            break;
        case NDfuSim::E_DFU_CLRSTATUS:
            oLog.push_back("clear" + strFailed);
            break;
        // Other requests, such as status polls, are skipped, so the expected logs do not depend on
        // how often the handler polls.
        default:
            break;
        }
    }
    return oLog;
}

// Lists the flash data blocks in the order they were sent. Failed and repeated blocks are
// included, so a resent block 2 appears twice. Numbers below 2 are not data and are left out.
std::vector<std::uint16_t> blockNumbers(const NDfuSim::CDfuSimDevice& a_roSim)
{
    const bool bCicFirst = a_roSim.config().m_bCicFirst;
    std::vector<std::uint16_t> oNumbers;
    for (const NDfuSim::CRequestRecord& roRecord : a_roSim.requests())
    {
        const bool bCic = (roRecord.m_ui8AlternateSetting == 0) == bCicFirst;
        if (isDfuRequest(roRecord) && !bCic && roRecord.m_ui8Request == NDfuSim::E_DFU_DNLOAD &&
            roRecord.m_ui16Value >= 2)
        {
            oNumbers.push_back(roRecord.m_ui16Value);
        }
    }
    return oNumbers;
}

CDfuJobTest::CDfuJobTest() : m_poWindow(new QMainWindow)
{
    m_poStatusLabel = new QLabel(QStringLiteral("Status Code: 0"));
    m_poStatusLabel->setObjectName(QStringLiteral("StatusCodeDfuDevice"));
    m_poWindow->statusBar()->addWidget(m_poStatusLabel);
    m_poWindow->resize(400, 300);
    // The test's own observer runs first, and may therefore still add steps before the check for
    // an unexpected box below.
    m_oDriver.setObserver(
        [this](QWidget* a_poWidget)
        {
            if (m_oObserver)
            {
                m_oObserver(a_poWidget);
            }
            auto* poBox = qobject_cast<QMessageBox*>(a_poWidget);
            // With no step left nobody would answer this box, and its modal loop would hold up the
            // test until a timeout.
            if (poBox != nullptr && m_oDriver.pendingSteps() == 0)
            {
                ADD_FAILURE() << "unexpected box: " << poBox->text().toStdString();
                // Closing is put off until the event loop runs again, because the box is only just
                // being shown. Passing the box as context drops the call if the box is destroyed
                // before then.
                QTimer::singleShot(0, poBox, [poBox]() { poBox->done(QMessageBox::Cancel); });
            }
        });
}

CDfuJobTest::~CDfuJobTest() = default;

// The check for the mocked bed comes first, so that nothing USB-related is started without it.
// When one of these assertions fails, GoogleTest skips the test body but still calls TearDown().
void CDfuJobTest::SetUp()
{
    ASSERT_TRUE(m_oBed.isMocked());
    ASSERT_TRUE(m_oDir.isValid());
    ASSERT_EQ(m_oContext.acquire(), 0);
    m_poWindow->show();
    m_oDriver.start();
}

// The order matters: the handler is destroyed while the bed and the context still exist, and the
// context is released last.
void CDfuJobTest::TearDown()
{
    m_oDriver.stop();
    m_poHandler.reset();
    // A restart still on its way must not meet the end of the bed.
    EXPECT_TRUE(m_oBed.waitForScheduled(3000));
    m_oContext.release();
}

// The common starting point for every simulated device; tests alter a copy through the callback of
// addDevice().
NDfuSim::CDfuSimConfig CDfuJobTest::deviceConfig()
{
    NDfuSim::CDfuSimConfig oConfig;
    oConfig.m_ui16VendorId = NDfuSim::SIM_VENDOR_ID;
    oConfig.m_strSessionKey = NDfuSim::SIM_SESSION_KEY;
    oConfig.m_ui16ProductIdBoot = NDfuSim::SIM_PRODUCT_ID_1;
    oConfig.m_ui16ProductIdFirmware = NDfuSim::SIM_PRODUCT_ID_2;
    return oConfig;
}

// The callback changes the configuration before the simulator is built from it; an empty one
// leaves the defaults. The simulator lives in a heap slot owned by the fixture, so the returned
// reference stays valid when more devices are added.
NDfuSim::CDfuSimDevice& CDfuJobTest::addDevice(NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address,
                                               const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange)
{
    NDfuSim::CDfuSimConfig oConfig = deviceConfig();
    if (a_roChange)
    {
        a_roChange(oConfig);
    }
    std::unique_ptr<CSimSlot> poSlot(new CSimSlot);
    poSlot->m_poSim.reset(new NDfuSim::CDfuSimDevice(oConfig, a_eMode, a_ui8Address));
    poSlot->m_poMockHandler = std::make_shared<NDfuSim::CDfuSimMockHandler>(*poSlot->m_poSim, m_ui32MinAbsentMs);
    // Done before the device joins the bed, so it is never visible there without an installed
    // image. The installed payload uses seed 1, so a test that needs different contents should
    // pick another seed.
    install(*poSlot->m_poSim, makeFlashFile(4000, 1, INSTALLED_VERSION));
    poSlot->m_iBedId = m_oBed.addDevice(poSlot->m_poMockHandler->settings(), poSlot->m_poMockHandler);
    EXPECT_GE(poSlot->m_iBedId, 0);
    m_oSims.push_back(std::move(poSlot));
    return *m_oSims.back()->m_poSim;
}

// Adds a device that is already in boot mode. The stamp is the address itself, so devices at
// different addresses also carry different stamps.
NDfuSim::CDfuSimDevice& CDfuJobTest::addListedDevice(std::uint8_t a_ui8Address,
                                                     const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange)
{
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_BOOT, a_ui8Address, a_roChange);
    roSim.setStamp({a_ui8Address});
    return roSim;
}

// Builds an image of a 48-byte header followed by a pseudo-random payload, in memory and on disk.
// The same seed and size give the same payload, so a payload size of 500 always means 548 bytes
// with repeatable contents.
CFlashFile CDfuJobTest::makeFlashFile(std::uint32_t a_ui32PayloadSize, std::uint32_t a_ui32Seed,
                                      const NFirmware::CVersion& a_roVersion, const CDeviceID& a_roDeviceId)
{
    CFlashFile oFile;
    oFile.m_oBytes.assign(48 + a_ui32PayloadSize, 0);
    std::uint32_t ui32State = a_ui32Seed;
    for (std::size_t uiIndex = 48; uiIndex < oFile.m_oBytes.size(); ++uiIndex)
    {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
        // The byte is taken from bits 16 to 23, since the low bits of such a generator repeat
        // quickly. Seed 1 gives the state 1103527590 and the first byte 198.
        ui32State = ui32State * 1103515245u + 12345u;
        oFile.m_oBytes[uiIndex] = static_cast<std::uint8_t>(ui32State >> 16);
    }
    // The checksum covers the payload only, so changing versions or the device ID in the header
    // does not affect it.
    const quint32 ui32Crc = NCRC::CCRC32::instance().calc(oFile.m_oBytes.data() + 48, a_ui32PayloadSize);
    oFile.m_oHeader =
        NFirmware::CHeader(NFirmware::MAGIC_QXFW, FLASH_START, FLASH_START + 48, 48, a_ui32PayloadSize, ui32Crc);
    oFile.m_oHeader.setSoftwareVersionNumber(a_roVersion);
    oFile.m_oHeader.setHardwareVersionNumber(HARDWARE_VERSION);
    oFile.m_oHeader.setDeviceID(a_roDeviceId);
    // Has to follow all the setters; otherwise the bytes on disk would differ from m_oHeader,
    // which tests compare with what the device received.
    oFile.m_oHeader.serialize(oFile.m_oBytes.data(), 48);

    // The counter gives each image of a test its own name, so an earlier file stays intact when
    // another is made.
    oFile.m_oPath = m_oDir.filePath(QStringLiteral("image%1.fwf").arg(++m_iFiles));
    // The file is closed when oDisk goes out of scope, so buffered data is flushed before the
    // caller opens the path.
    QFile oDisk(oFile.m_oPath);
    EXPECT_TRUE(oDisk.open(QIODevice::WriteOnly));
    EXPECT_EQ(
        oDisk.write(reinterpret_cast<const char*>(oFile.m_oBytes.data()), static_cast<qint64>(oFile.m_oBytes.size())),
        static_cast<qint64>(oFile.m_oBytes.size()));
    return oFile;
}

void CDfuJobTest::install(NDfuSim::CDfuSimDevice& a_roSim, const CFlashFile& a_roFile)
{
    EXPECT_TRUE(a_roSim.installFlash(FLASH_START, a_roFile.m_oBytes));
}

// Runs a real scan in two stages, ports first and then the devices on them, and waits for each
// answer while this thread's event loop keeps running. A timeout is recorded as a test failure and
// gives an empty list.
TDeviceList CDfuJobTest::listDevices(const TPortList& a_oExtraPorts, const std::function<void()>& a_oBetween)
{
    NDeviceConnection::CDeviceConnectionThread& roThread = NDeviceConnection::CDeviceConnectionThread::instance();
    // The thread is a shared instance; it is started on first use and left running for later
    // calls.
    if (!roThread.isRunning())
    {
        roThread.start();
    }
    // Received on this thread, queued, as the main window receives them.
    QObject oReceiver;
    // Arrival is tracked by flags, because an empty list is also a valid answer and could not be
    // told from "nothing yet".
    bool bPorts = false;
    bool bDevices = false;
    TPortList oPorts;
    TDeviceList oDevices;
    QObject::connect(&roThread, &NDeviceConnection::CDeviceConnectionThread::portListUpdateReady, &oReceiver,
                     [&](TPortList a_oPorts)
                     {
                         oPorts = a_oPorts;
                         bPorts = true;
                     });
    QObject::connect(&roThread, &NDeviceConnection::CDeviceConnectionThread::deviceListUpdateReady, &oReceiver,
                     [&](TDeviceList a_oDevices)
                     {
                         oDevices = a_oDevices;
                         bDevices = true;
                     });
    // The scan thread asks for its timeout by signal, so this function has to supply the timer, as
    // long as the waits below keep the event loop turning.
    QTimer oTimeoutTimer;
    QObject::connect(&oTimeoutTimer, &QTimer::timeout, &roThread,
                     &NDeviceConnection::CDeviceConnectionThread::timeoutTimerSlot);
    QObject::connect(&roThread, &NDeviceConnection::CDeviceConnectionThread::startTimeoutTimer, &oReceiver,
                     [&]() { oTimeoutTimer.start(2000); });
    QObject::connect(&roThread, &NDeviceConnection::CDeviceConnectionThread::killTimeoutTimer, &oReceiver,
                     [&]() { oTimeoutTimer.stop(); });
    roThread.doPortListUpdate();
    if (!QTest::qWaitFor([&]() { return bPorts; }, 20000))
    {
        ADD_FAILURE() << "no port list";
        return TDeviceList();
    }
    // Lets a test change the devices after the ports were listed but before they are scanned.
    if (a_oBetween)
    {
        a_oBetween();
    }
    // The auto-detect entry is a choice and not a port, so it must not be passed on for scanning.
    oPorts.removeAll(roThread.autoDetectText());
    roThread.doDeviceListUpdate(oPorts + a_oExtraPorts);
    if (!QTest::qWaitFor([&]() { return bDevices; }, 30000))
    {
        ADD_FAILURE() << "no device list";
    }
    return oDevices;
}

// Builds a list entry by hand, so a job can start without a scan. The address has to be that of a
// simulated device; address 5 gives the port "DFU_5".
TDeviceInfo CDfuJobTest::dfuEntry(std::uint8_t a_ui8Address)
{
    TDeviceInfo oEntry;
    oEntry.m_oPort = QStringLiteral("DFU_%1").arg(a_ui8Address);
    oEntry.m_ui32MagicNumber = NFirmware::MAGIC_QXFW;
    oEntry.m_oDeviceID = DEVICE_ID;
    oEntry.m_oHardwareVersion = HARDWARE_VERSION;
    oEntry.m_ui8UsbDeviceAddress = a_ui8Address;
    oEntry.m_ui16UsbProductID = NDfuSim::SIM_PRODUCT_ID_1;
    return oEntry;
}

NDownloadHandler::CDownloadHandlerDfu& CDfuJobTest::newHandler(int a_iResetDelay, int a_iTimeToWaitForPexo,
                                                               int a_iTimeToWaitBeforePexo)
{
    // Destroys the old handler before the new one is constructed; a single reset(new ...) would
    // let both exist for a moment. References to the old handler are invalid from here on.
    m_poHandler.reset();
    m_poHandler.reset(
        new NDownloadHandler::CDownloadHandlerDfu(a_iResetDelay, a_iTimeToWaitForPexo, a_iTimeToWaitBeforePexo));
    return *m_poHandler;
}

// Takes the steps in the order a download needs them, each only if the one before gave 0. Fields
// of steps not reached keep their initial values, which shows where the job ended. A handler made
// earlier with special delays is used as it is.
CJobResult CDfuJobTest::runJob(const TDeviceList& a_roDevices, const CFlashFile& a_roFile)
{
    if (!m_poHandler)
    {
        newHandler();
    }
    NDownloadHandler::CDownloadHandlerDfu& roHandler = *m_poHandler;
    CJobResult oResult;
    oResult.m_iConnect = roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), a_roDevices);
    oResult.m_ui32Magic = roHandler.getBootloaderMagic();
    if (oResult.m_iConnect == 0)
    {
        NFirmware::CHeader oDeviceHeader;
        oResult.m_iHeader =
            roHandler.exchangeHeader(window(), DEVICE_NAME, &oDeviceHeader, &a_roFile.m_oHeader, oResult.m_ui32Magic);
        if (oResult.m_iHeader == 0)
        {
            oResult.m_iTransfer = roHandler.exchangeTransferInfo(window());
            if (oResult.m_iTransfer == 0)
            {
                oResult.m_iSent = roHandler.sendData(window(), &a_roFile.m_oHeader, a_roFile.m_oPath) ? 1 : 0;
            }
        }
    }
    // Runs after a failed step too, including a failed connection, so every job ends with a
    // disconnect.
    roHandler.disconnectBootloader(window());
    return oResult;
}

// Counts how often the firmware memory string was requested, using that read as the sign of a
// scan. In the value 0x0300 the high byte 3 stands for a string descriptor and the low byte holds
// its index. Failed requests count as well.
int CDfuJobTest::scansOf(const NDfuSim::CDfuSimDevice& a_roSim)
{
    const std::vector<NDfuSim::CRequestRecord> oRecords = a_roSim.requests();
    return static_cast<int>(std::count_if(oRecords.begin(), oRecords.end(),
                                          [](const NDfuSim::CRequestRecord& a_roRecord)
                                          {
                                              return a_roRecord.m_ui8RequestType == 0x80 &&
                                                     a_roRecord.m_ui8Request == NDfuSim::E_STD_GET_DESCRIPTOR &&
                                                     a_roRecord.m_ui16Value ==
                                                         (0x0300 | NDfuSim::STRING_FIRMWARE_MEMORY);
                                          }));
}

// Brings a new handler up to the point a test starts from. With a null file it stops after
// connecting; with a file it also needs a scripted answer for the question, and returns true only
// if the exchange gives 0.
bool CDfuJobTest::connectAndExchange(std::uint8_t a_ui8Address, const CFlashFile* a_poFile)
{
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler();
    if (roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), TDeviceList{dfuEntry(a_ui8Address)}) != 0)
    {
        return false;
    }
    if (a_poFile == nullptr)
    {
        return true;
    }
    NFirmware::CHeader oDeviceHeader;
    return roHandler.exchangeHeader(window(), DEVICE_NAME, &oDeviceHeader, &a_poFile->m_oHeader,
                                    roHandler.getBootloaderMagic()) == 0;
}

// Gives the main texts of the recorded message boxes, in the order the driver returns them. An
// empty list therefore means that no box was recorded.
QStringList CDfuJobTest::boxTexts() const
{
    QStringList oTexts;
    for (const NTestSupport::CDialogRecord& roRecord : m_oDriver.records(QStringLiteral("QMessageBox")))
    {
        oTexts << roRecord.m_oText;
    }
    return oTexts;
}

QStringList CDfuJobTest::boxInformativeTexts() const
{
    QStringList oTexts;
    for (const NTestSupport::CDialogRecord& roRecord : m_oDriver.records(QStringLiteral("QMessageBox")))
    {
        oTexts << roRecord.m_oInformativeText;
    }
    return oTexts;
}

// Joins the labels of the recorded progress dialogs into one list, without marking which dialog
// each came from.
QStringList CDfuJobTest::progressLabels() const
{
    QStringList oLabels;
    for (const NTestSupport::CDialogRecord& roRecord : m_oDriver.progressRecords())
    {
        oLabels << roRecord.m_oLabels;
    }
    return oLabels;
}

} // namespace NDfuJobTest
