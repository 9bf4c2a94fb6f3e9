// On demand, not part of the test run: a whole serial flash through the real
// handler against a boot program that takes the line's time for every byte,
// both ways, at the agreed rate, with 8192-byte blocks. The figure is the
// file bytes delivered per second, from the first "QXFP" byte the boot
// program reads to the last response it sends, as a share of the 8N1 line
// rate (baud / 10 bytes per second): 100 % would mean the tool adds nothing.
//   cmake --build build --target bench_downloadhandler_serial
//   ./build/bin/bench_downloadhandler_serial
// Options (environment):
//   QFT_BENCH_BAUD         115200 (default), 57600, 38400, 19200, 9600 or 2400
//   QFT_BENCH_IMAGE_BYTES  image size, 1048576 (1 MiB) by default; 1 MiB takes
//                          about 18 minutes at 9600 Bd, 65536 about 70 s
#include "serial_flash_fixture.h"

#include "downloadhandler/download_handler.h"

#include <QMessageBox>

#include <cstdlib>
#include <iostream>
#include <string>

using NDownloadHandler::CDownloadHandler;

namespace NDownloadHandlerTest
{

namespace
{
std::uint64_t optionOf(const char* a_pcName, std::uint64_t a_ui64Default)
{
    const char* pcValue = std::getenv(a_pcName);
    if (pcValue == nullptr || *pcValue == '\0')
        return a_ui64Default;
    char* pcEnd = nullptr;
    const unsigned long long ullValue = std::strtoull(pcValue, &pcEnd, 10);
    return (pcEnd != nullptr && *pcEnd == '\0') ? ullValue : 0;
}

// The boot program's index of a rate; -1 for a rate it does not know.
int baudIndexOf(std::uint32_t a_ui32Baud)
{
    for (std::uint8_t ui8Index = 0; ui8Index < 6; ++ui8Index)
    {
        if (NBootSim::CFlashSession::rateOfIndex(ui8Index) == a_ui32Baud)
            return ui8Index;
    }
    return -1;
}

// 11520 as "11 520".
std::string grouped(std::uint64_t a_ui64Value)
{
    std::string strDigits = std::to_string(a_ui64Value);
    for (int i = static_cast<int>(strDigits.size()) - 3; i > 0; i -= 3)
        strDigits.insert(static_cast<std::size_t>(i), 1, ' ');
    return strDigits;
}
} // namespace

TEST_F(CSerialFlashTest, PacedTransferAgainstTheLineRate)
{
    const std::uint64_t ui64Baud = optionOf("QFT_BENCH_BAUD", 115200);
    const std::uint64_t ui64Image = optionOf("QFT_BENCH_IMAGE_BYTES", 1024 * 1024);
    const int iBaudIndex = ui64Baud <= 0xFFFFFFFFu ? baudIndexOf(static_cast<std::uint32_t>(ui64Baud)) : -1;
    ASSERT_GE(iBaudIndex, 0) << "QFT_BENCH_BAUD: not a rate of the boot program";
    ASSERT_GT(ui64Image, 0u) << "QFT_BENCH_IMAGE_BYTES: not a size";
    ASSERT_LE(ui64Image, 64u * 1024u * 1024u) << "QFT_BENCH_IMAGE_BYTES: at most 64 MiB";

    // A paced block takes longer than the shortened give-up times.
    CDownloadHandler::setGiveUpTimeDivisorForTest(1);
    const quint32 ui32Image = static_cast<quint32>(ui64Image);
    const NFirmware::CHeader oFileHeader = fileHeader(ui32Image);
    const QString oFile = writeFlashFile(oFileHeader, ui32Image);
    SBootOptions oOptions = flashOptions(oFile);
    // The boot program offers the rate: the tool offers index 5 and takes a
    // lower one as it comes.
    oOptions.m_oFlash.m_oTransferInfo =
        NBootSim::CFlashSession::transferInfo(8192, 0, static_cast<std::uint8_t>(iBaudIndex));
    oOptions.m_oFlash.m_bPaced = true;
    CBootDevice oBoot(oOptions);
    oBoot.start();
    m_oDriver.thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    const SFlashOutcome oOutcome =
        runFlash(oHandler, {oBoot.port()}, {bootDevice(oBoot.port())}, oFileHeader, oFile);
    const std::uint64_t ui64LineBytesPerSecond = ui64Baud / 10u;
    const std::uint64_t ui64FileBytes = 48u + ui64Image;
    ASSERT_TRUE(oBoot.waitUntilDone(static_cast<std::uint32_t>(30000u + ui64FileBytes * 2000u / ui64LineBytesPerSecond)));
    ASSERT_TRUE(oOutcome.bSent);

    const NBootSim::SFlashRecord oRecord = oBoot.flash();
    ASSERT_TRUE(oRecord.m_bDone);
    ASSERT_EQ(oRecord.m_oMemory.size(), ui64FileBytes);
    EXPECT_EQ(oRecord.m_ui16BlockSize, 8192u);
    EXPECT_EQ(oRecord.m_ui32RateAtFirstResponse, ui64Baud);
    ASSERT_GT(oRecord.m_ui64TransferUs, 0u);
    const double dBytesPerSecond =
        static_cast<double>(ui64FileBytes) * 1e6 / static_cast<double>(oRecord.m_ui64TransferUs);
    const double dShare = 100.0 * dBytesPerSecond / static_cast<double>(ui64LineBytesPerSecond);
    const std::uint64_t ui64Permille = static_cast<std::uint64_t>(dShare * 10.0 + 0.5);
    std::cout << ui64Baud << " Bd: " << grouped(static_cast<std::uint64_t>(dBytesPerSecond + 0.5)) << " B/s of "
              << grouped(ui64LineBytesPerSecond) << " B/s = " << ui64Permille / 10u << '.' << ui64Permille % 10u
              << " % (" << ui64FileBytes << " file bytes in " << oRecord.m_oPackets.size() << " packets, "
              << oRecord.m_ui64TransferUs / 1000u << " ms)" << std::endl;
}

} // namespace NDownloadHandlerTest
