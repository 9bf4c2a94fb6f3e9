// On demand, not part of the test run: a whole serial flash against a boot
// program that takes the line's time for every byte both ways at the
// agreed 115200 baud. The figure is the line time of the bytes exchanged
// over the time the transfer took: 1.0 means the tool adds nothing.
//   cmake --build build --target bench_downloadhandler_serial
//   ./build/bin/bench_downloadhandler_serial
#include "serial_flash_fixture.h"

#include "downloadhandler/download_handler.h"

#include <QMessageBox>

#include <iostream>

using NDownloadHandler::CDownloadHandler;

namespace NDownloadHandlerTest
{

TEST_F(CSerialFlashTest, PacedTransferAgainstTheLineRate)
{
    // A paced block takes longer than the shortened give-up times.
    CDownloadHandler::setGiveUpTimeDivisorForTest(1);
    const quint32 ui32Image = 64 * 1024;
    const NFirmware::CHeader oFileHeader = fileHeader(ui32Image);
    const QString oFile = writeFlashFile(oFileHeader, ui32Image);
    SBootOptions oOptions = flashOptions(oFile);
    oOptions.m_oFlash.m_bPaced = true;
    CBootDevice oBoot(oOptions);
    oBoot.start();
    m_oDriver.thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    const SFlashOutcome oOutcome =
        runFlash(oHandler, {oBoot.port()}, {bootDevice(oBoot.port())}, oFileHeader, oFile);
    ASSERT_TRUE(oBoot.waitUntilDone(60000));
    ASSERT_TRUE(oOutcome.bSent);

    const NBootSim::SFlashRecord oRecord = oBoot.flash();
    std::uint64_t ui64Bytes = 0;
    for (const NBootSim::SPacketRecord& roPacket : oRecord.m_oPackets)
        ui64Bytes += roPacket.m_ui32Size + 20u; // and its 20-byte response
    const double dLineMs = static_cast<double>(ui64Bytes) * 10.0 * 1000.0 / 115200.0;
    const double dRatio = dLineMs / static_cast<double>(oRecord.m_ui64TransferMs);
    std::cout << "serial flash: " << ui64Bytes << " bytes in " << oRecord.m_oPackets.size() << " packets took "
              << oRecord.m_ui64TransferMs << " ms, line time " << static_cast<std::uint64_t>(dLineMs)
              << " ms: ratio " << dRatio << std::endl;
}

} // namespace NDownloadHandlerTest
