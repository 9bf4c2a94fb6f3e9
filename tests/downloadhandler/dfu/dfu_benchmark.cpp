// How much time a whole USB download takes beyond what the device asks
// for: the real libusb against the simulated boot program in a umockdev
// test bed, the handler's own sendData with its dialog. The device really
// stays busy for the poll time-out it announces after the mass erase, every
// data block and the closing manifest; the rest (set address, register
// selects and writes) answers dfuDNBUSY and then, at the next status
// request, dfuDNLOAD-IDLE.
//
// Span: from the erase request to dfuIDLE after the closing empty block.
// Announced: the poll time-out of the first status reply of each busy
// period, one per DNLOAD operation. Printed: total / announced - 1, and the
// tool's own time per block. Run on demand (target run_dfu_benchmark); the
// target is below 5 %.

#include "dfu_job_fixture.h"

#include "dfusim/sim_constants.h"
#include "firmware/magic_numbers.h"
#include "usb/dfu_cic/session_key.h"
#include "usb/dfu_cic/vendor_id.h"
#include "usb/libusb/libusb_context_ref.h"
#include "utilities/crc32.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// With full blocks this makes 1048576 / 2048 = 512 of them, so the device announces about 2000 +
// 512 * 100 + 100 = 53300 ms. A 5 % overhead is then 2665 ms, or roughly 5.2 ms per block.
constexpr std::uint32_t IMAGE_BYTES = 1024 * 1024;
constexpr std::uint16_t TRANSFER_SIZE = 2048;
constexpr std::uint32_t BLOCK_MS = 100;
constexpr std::uint32_t ERASE_MS = 2000;
constexpr std::uint32_t MANIFEST_MS = 100;
constexpr std::uint8_t ADDRESS = 5;

// Result of measure. The total is set only when m_bComplete is true; the other figures may be
// partial without it.
struct CSpan
{
    bool m_bComplete = false;
    std::uint64_t m_ui64TotalMs = 0;
    std::uint64_t m_ui64AnnouncedMs = 0;
    std::uint32_t m_ui32Blocks = 0;
};

// The length check leaves out stalled and short replies, which lets measure index the reply bytes
// without checking again.
bool isStatus(const NDfuSim::CRequestRecord& a_roRecord)
{
    return (a_roRecord.m_ui8RequestType & 0x60) == 0x20 && a_roRecord.m_ui8Request == NDfuSim::E_DFU_GETSTATUS &&
           a_roRecord.m_oIn.size() == 6;
}

// Walks the simulator's request record once, in order: skips everything before the mass erase,
// adds up announced times and blocks, and stops at the first idle status after the closing block.
CSpan measure(const std::vector<NDfuSim::CRequestRecord>& a_roRecords)
{
    CSpan oSpan;
    std::uint64_t ui64Start = 0;
    bool bStarted = false;
    bool bClosed = false;
    for (const NDfuSim::CRequestRecord& roRecord : a_roRecords)
    {
        const bool bDfu = (roRecord.m_ui8RequestType & 0x60) == 0x20;
        if (!bStarted)
        {
            // A lone command byte is the mass erase. An erase of one page carries a four-byte
            // address too, so its size is 5 and it does not start the span.
            if (bDfu && roRecord.m_ui8Request == NDfuSim::E_DFU_DNLOAD && roRecord.m_oOut.size() == 1 &&
                roRecord.m_oOut[0] == NDfuSim::DFUSE_CMD_ERASE)
            {
                bStarted = true;
                ui64Start = roRecord.m_ui64TimeMs;
            }
            else
            {
                continue;
            }
        }
        // In the DfuSe protocol, block number 0 carries commands and data starts at 2, so set
        // address and erase are not counted as blocks.
        if (bDfu && roRecord.m_ui8Request == NDfuSim::E_DFU_DNLOAD && roRecord.m_ui16Value >= 2)
        {
            if (roRecord.m_ui16Length == 0)
            {
                bClosed = true;
            }
            else if (roRecord.m_ui8AlternateSetting == 0)
            {
                ++oSpan.m_ui32Blocks;
            }
        }
        if (!isStatus(roRecord))
        {
            continue;
        }
        // The reply that starts a busy period announces its time.
        if (roRecord.m_ui8StateBefore == NDfuSim::E_STATE_DNLOAD_SYNC ||
            roRecord.m_ui8StateBefore == NDfuSim::E_STATE_MANIFEST_SYNC)
        {
            // Bytes 1 to 3 hold the poll time-out in milliseconds, lowest byte first: D0 07 00 is
            // 0x7D0, or 2000 ms.
            oSpan.m_ui64AnnouncedMs += static_cast<std::uint32_t>(roRecord.m_oIn[1]) |
                                       (static_cast<std::uint32_t>(roRecord.m_oIn[2]) << 8) |
                                       (static_cast<std::uint32_t>(roRecord.m_oIn[3]) << 16);
        }
        // Idle counts only after the closing block, since the device may also pass through dfuIDLE
        // earlier.
        if (bClosed && roRecord.m_oIn[4] == NDfuSim::E_STATE_IDLE)
        {
            oSpan.m_ui64TotalMs = roRecord.m_ui64TimeMs - ui64Start;
            oSpan.m_bComplete = true;
            break;
        }
    }
    return oSpan;
}

std::vector<std::uint8_t> makeImage(NFirmware::CHeader& a_roHeader)
{
    std::vector<std::uint8_t> oBytes(IMAGE_BYTES, 0);
    // A fixed seed gives the same image in every run, so results can be compared.
    std::uint32_t ui32State = 99;
    for (std::size_t uiIndex = 48; uiIndex < oBytes.size(); ++uiIndex)
    {
        ui32State = ui32State * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a short
        // period.
        oBytes[uiIndex] = static_cast<std::uint8_t>(ui32State >> 16);
    }
    const std::uint32_t ui32Payload = IMAGE_BYTES - 48;
    // The checksum and length cover the payload only, which starts 48 bytes in, right behind the
    // header.
    a_roHeader = NFirmware::CHeader(NFirmware::MAGIC_QXFW, NDfuJobTest::FLASH_START, NDfuJobTest::FLASH_START + 48, 48,
                                    ui32Payload, NCRC::CCRC32::instance().calc(oBytes.data() + 48, ui32Payload));
    a_roHeader.setSoftwareVersionNumber(NDfuJobTest::NEW_VERSION);
    a_roHeader.setHardwareVersionNumber(NDfuJobTest::HARDWARE_VERSION);
    a_roHeader.setDeviceID(NDfuJobTest::DEVICE_ID);
    // Must follow the setters, or the bytes in the image would lack the versions and device id.
    a_roHeader.serialize(oBytes.data(), 48);
    return oBytes;
}

int run(const QString& a_oFolder)
{
    NDfuSim::CDfuSimConfig oConfig;
    // The same key that main stores in the settings, so both sides agree.
    oConfig.m_strSessionKey = NDfuSim::SIM_SESSION_KEY;
    oConfig.m_ui16TransferSize = TRANSFER_SIZE;
    // 1100 * 1024 is 1126400 bytes, which leaves room for the image of 1048576.
    oConfig.m_oFlashRegions = {{NDfuJobTest::FLASH_START, 1100, 1024}};
    oConfig.m_oWriteTiming = NDfuSim::CBusyTiming::of(BLOCK_MS);
    oConfig.m_oMassEraseTiming = NDfuSim::CBusyTiming::of(ERASE_MS);
    oConfig.m_oManifestTiming = NDfuSim::CBusyTiming::of(MANIFEST_MS);
    NDfuSim::CDfuSimDevice oSim(oConfig, NDfuSim::E_MODE_BOOT, ADDRESS);
    // The device already holds its address, as it would after a port listing, which this run
    // leaves out.
    oSim.setStamp({ADDRESS});

    NFirmware::CHeader oHeader;
    const std::vector<std::uint8_t> oImage = makeImage(oHeader);
    const QString oPath = a_oFolder + QStringLiteral("/benchmark.fwf");
    {
        // The inner scope closes the file and so flushes it before the handler opens it by path.
        QFile oFile(oPath);
        if (!oFile.open(QIODevice::WriteOnly) ||
            oFile.write(reinterpret_cast<const char*>(oImage.data()), static_cast<qint64>(oImage.size())) !=
                static_cast<qint64>(oImage.size()))
        {
            std::fprintf(stderr, "cannot write the image\n");
            return 1;
        }
    }
    // The installed firmware the header check compares with.
    NFirmware::CHeader oInstalled = oHeader;
    oInstalled.setSoftwareVersionNumber(NDfuJobTest::INSTALLED_VERSION);
    std::vector<std::uint8_t> oInstalledBytes(oImage.begin(), oImage.begin() + 48);
    oInstalled.serialize(oInstalledBytes.data(), 48);
    oSim.installFlash(NDfuJobTest::FLASH_START, oInstalledBytes);

    // Built after the simulator, so it is destroyed before it and its handler never outlives the
    // device it serves.
    NUsbMock::CUsbTestBed oBed;
    if (!oBed.isMocked())
    {
        std::fprintf(stderr, "the test bed is not mocked\n");
        return 1;
    }
    auto poMockHandler = std::make_shared<NDfuSim::CDfuSimMockHandler>(oSim);
    if (oBed.addDevice(poMockHandler->settings(), poMockHandler) < 0)
    {
        std::fprintf(stderr, "cannot plug the device in\n");
        return 1;
    }
    // Kept for the whole run: see the test fixture.
    qx_usb::libusb::LibUsbContextRef oContext;
    oContext.acquire();

    QMainWindow oWindow;
    oWindow.show();
    NTestSupport::CDialogDriver oDriver;
    // Answers for the dialogs in the order they appear; with nobody to click, a modal dialog would
    // hold up the run for good.
    oDriver.thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    oDriver.start();

    bool bFlashed = false;
    {
        // The scope ends the handler before the libusb context is released below.
        NDownloadHandler::CDownloadHandlerDfu oHandler(0, 1000, 0);
        TDeviceInfo oEntry;
        oEntry.m_oPort = QStringLiteral("DFU_%1").arg(ADDRESS);
        oEntry.m_ui8UsbDeviceAddress = ADDRESS;
        NFirmware::CHeader oDeviceHeader;
        // Each step returns 0 on success and needs the one before it; && stops at the first
        // failure and leaves bFlashed false.
        if (oHandler.connectBootloader(&oWindow, NDfuJobTest::DEVICE_NAME, TPortList(), TDeviceList{oEntry}) == 0 &&
            oHandler.exchangeHeader(&oWindow, NDfuJobTest::DEVICE_NAME, &oDeviceHeader, &oHeader,
                                    oHandler.getBootloaderMagic()) == 0 &&
            oHandler.exchangeTransferInfo(&oWindow) == 0)
        {
            bFlashed = oHandler.sendData(&oWindow, &oHeader, oPath);
        }
        // Runs after a failed step as well, so the connection is closed either way.
        oHandler.disconnectBootloader(&oWindow);
    }
    oDriver.stop();
    oBed.waitForScheduled(3000);
    oContext.release();

    const CSpan oSpan = measure(oSim.requests());
    // The zero checks protect the divisions below. Comparing the flash with the image makes sure
    // the time belongs to a complete and correct download.
    if (!bFlashed || !oSpan.m_bComplete || oSpan.m_ui64AnnouncedMs == 0 || oSpan.m_ui32Blocks == 0 ||
        oSim.flash(NDfuJobTest::FLASH_START, IMAGE_BYTES) != oImage)
    {
        std::fprintf(stderr, "the download did not complete\n");
        return 1;
    }
    // With 53300 ms announced and 55000 ms in total this gives 0.0319, printed as 3.19 %.
    const double dOverhead =
        static_cast<double>(oSpan.m_ui64TotalMs) / static_cast<double>(oSpan.m_ui64AnnouncedMs) - 1.0;
    // Converted before subtracting, so a total below the announced time comes out negative instead
    // of wrapping around. The same example gives 1700 / 512 = 3.32 ms.
    const double dOwnPerBlock =
        (static_cast<double>(oSpan.m_ui64TotalMs) - static_cast<double>(oSpan.m_ui64AnnouncedMs)) /
        static_cast<double>(oSpan.m_ui32Blocks);
    std::printf("DFU download of %u bytes in %u blocks of %u bytes\n", IMAGE_BYTES, oSpan.m_ui32Blocks, TRANSFER_SIZE);
    std::printf("total %llu ms, announced %llu ms\n", static_cast<unsigned long long>(oSpan.m_ui64TotalMs),
                static_cast<unsigned long long>(oSpan.m_ui64AnnouncedMs));
    std::printf("overhead (total / announced - 1): %.2f %%  (target below 5 %%)\n", dOverhead * 100.0);
    std::printf("tool's own time per block: %.2f ms\n", dOwnPerBlock);
    // Success means that a measurement was made; the overhead is printed but does not affect the
    // exit code.
    return 0;
}

} // namespace

int main(int a_iArgc, char** a_ppcArgv)
{
    // Must be set before QApplication is created; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!NUsbMock::CUsbTestBed::isPreloadActive())
    {
        std::fprintf(stderr, "umockdev preload not active\n");
        // Customary exit code for a skipped test, distinct from the 1 of a failed run.
        return 77;
    }
    QTemporaryDir oFolder;
    if (!oFolder.isValid())
    {
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", oFolder.path().toLocal8Bit());
    // Traces on a terminal are not the tool's time.
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication oApplication(a_iArgc, a_ppcArgv);
    {
        // The scope ends the QSettings object, which writes the values out before run starts.
        QSettings oSettings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
        // Written as 0x and four hexadecimal digits padded with zeros, so 0x403 would be stored as
        // 0x0403.
        oSettings.setValue(QLatin1String(qx_usb::dfu_cic::vendorIdSettingName()),
                           QStringLiteral("0x%1").arg(NDfuSim::SIM_VENDOR_ID, 4, 16, QLatin1Char('0')));
        oSettings.setValue(QLatin1String(qx_usb::dfu_cic::sessionKeySettingName()),
                           QString::fromLatin1(NDfuSim::SIM_SESSION_KEY));
    }
    return run(oFolder.path());
}
