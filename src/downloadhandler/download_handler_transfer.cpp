// The data transfer: the boot program's first response, then the flash file
// in "QXFP" packets, each answered by a 20-byte "QXFR" response.
#include "downloadhandler/download_handler.h"

#include "downloadhandler/busy_dialog.h"
#include "downloadhandler/serial_wait.h"
#include "firmware/bootloader_packet.h"
#include "firmware/magic_numbers.h"
#include "utilities/os_wrapper.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace NDownloadHandler
{

namespace
{
constexpr int TRANSFER_GIVE_UP_MS = 10000;
constexpr quint16 CHECKSUM_OFFSET = 8;
// A packet carries its header and address before the data; a block of this
// size or less carries none (the negotiation refuses such blocks).
constexpr quint32 PACKET_OVERHEAD = NFirmware::CFirmwarePacket::FIXED_LENGTH;
constexpr quint32 RESPONSE_LENGTH = NFirmware::CFirmwarePacketResponse::LENGTH;

void writeBigEndian32(quint8* a_pui8Target, quint32 a_ui32Value)
{
    a_pui8Target[0] = static_cast<quint8>(a_ui32Value >> 24);
    a_pui8Target[1] = static_cast<quint8>(a_ui32Value >> 16);
    a_pui8Target[2] = static_cast<quint8>(a_ui32Value >> 8);
    a_pui8Target[3] = static_cast<quint8>(a_ui32Value);
}

void setCursor(QWidget* a_poWidget, Qt::CursorShape a_eShape)
{
    if (a_poWidget != nullptr)
    {
        a_poWidget->setCursor(a_eShape);
    }
}

void setUpDialog(QProgressDialog& a_roProgress, const QString& a_oTitle, const QString& a_oLabel)
{
    a_roProgress.setWindowTitle(a_oTitle);
    a_roProgress.setLabelText(a_oLabel);
    a_roProgress.setMinimumDuration(2000);
    a_roProgress.setWindowModality(Qt::ApplicationModal);
}

// Reads the boot program's first response, synchronising on "QXFR": a byte
// that breaks a partial match is dropped with it. Every byte restarts the
// give-up timer; a poll without input processes events and sleeps a poll
// interval, and noise that never pauses still has them processed once an
// interval.
void waitForFirstResponse(QSerialPort* a_poPort, QTimer* a_poTimer, const bool& a_rbGiveUp)
{
    quint8 aui8Response[RESPONSE_LENGTH] = {};
    quint8 aui8Magic[4];
    writeBigEndian32(aui8Magic, NFirmware::MAGIC_QXFR);
    quint32 ui32Matched = 0;
    NSerialWait::CEventPace oPace;
    while (!a_rbGiveUp && ui32Matched < RESPONSE_LENGTH)
    {
        if (NSerialWait::waitForInput(a_poPort, 1) && NSerialWait::readOneByte(a_poPort, &aui8Response[ui32Matched]))
        {
            a_poTimer->start();
            if (ui32Matched >= 4 || aui8Response[ui32Matched] == aui8Magic[ui32Matched])
            {
                ++ui32Matched;
            }
            else
            {
                ui32Matched = 0;
            }
            if (oPace.isDue())
            {
                oPace.processEvents();
            }
            continue;
        }
        oPace.processEvents();
        NUtilities::sleep(NSerialWait::POLL_INTERVAL_MS);
    }
}

// Reads the next 20 bytes as one response, taking buffered bytes at once and
// waiting 1 ms only while none is there. False when the give-up time passed
// or the port reported an error first.
bool readResponse(QSerialPort* a_poPort, quint8* a_pui8Response, const bool& a_rbGiveUp)
{
    quint32 ui32Read = 0;
    while (!a_rbGiveUp && ui32Read < RESPONSE_LENGTH)
    {
        bool bError = false;
        const bool bInput = NSerialWait::waitForInput(a_poPort, 1, &bError);
        if (bError)
        {
            return false;
        }
        QCoreApplication::processEvents();
        if (bInput && NSerialWait::readOneByte(a_poPort, &a_pui8Response[ui32Read]))
        {
            ++ui32Read;
        }
    }
    return ui32Read == RESPONSE_LENGTH;
}
} // namespace

bool CDownloadHandler::sendData(QWidget* a_poParent, const NFirmware::CHeader* a_poFileHeader, QString a_oFileName)
{
    const quint32 ui32BlockSize = m_oTransferInfo.getBlockSize();
    bool bFailed = false;
    quint32 ui32Percent = 0;
    QTimer* poTimer = nullptr;
    const int iGiveUpMs = NSerialWait::giveUpTime(TRANSFER_GIVE_UP_MS);

    if (m_poSerialPort == nullptr || !m_poSerialPort->isOpen() || ui32BlockSize <= PACKET_OVERHEAD)
    {
        // Nothing is sent: no port, or a block without room for data.
        bFailed = true;
    }
    else
    {
        std::unique_ptr<quint8[]> poBuffer(new (std::nothrow) quint8[ui32BlockSize]);
        if (!poBuffer)
        {
            QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"), CDownloadHandlerIf::tr("Could not allocate enough memory"), QMessageBox::Ok,
                                  QMessageBox::NoButton);
            bFailed = true;
        }
        else
        {
            std::memset(poBuffer.get(), 0xFF, ui32BlockSize);
        }
        m_poSerialPort->clearError();

        m_bGiveUp = false;
        poTimer = new QTimer(this);
        poTimer->setSingleShot(true);
        // A coarse timer may fire 5 % early or late.
        poTimer->setTimerType(Qt::PreciseTimer);
        poTimer->setInterval(iGiveUpMs);
        connect(poTimer, &QTimer::timeout, this, &CDownloadHandler::onGiveUpTimerTimeout);
        poTimer->start();

        {
            CBusyDialog oPreparing(a_poParent);
            setUpDialog(oPreparing, CDownloadHandlerIf::tr("Wait..."), CDownloadHandlerIf::tr("Preparing download"));
            oPreparing.setRange(0, 0);
            oPreparing.show();
            setCursor(&oPreparing, Qt::WaitCursor);
            setCursor(a_poParent, Qt::WaitCursor);
            waitForFirstResponse(m_poSerialPort, poTimer, m_bGiveUp);
            oPreparing.hide();
        }
        if (m_bGiveUp)
        {
            bFailed = true;
        }

        QFile oFile(a_oFileName);
        if (!bFailed && !oFile.open(QIODevice::ReadOnly))
        {
            // However long the user takes over the box, the device has not
            // been silent for that time.
            poTimer->stop();
            QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"), CDownloadHandlerIf::tr("Could not open flash file for reading"),
                                  QMessageBox::Ok, QMessageBox::NoButton);
            bFailed = true;
        }

        if (!bFailed)
        {
            // Wide arithmetic: the header's size is the file's word, not ours.
            const quint64 ui64Total = NFirmware::HEADER_SIZE + static_cast<quint64>(a_poFileHeader->getSize());
            const quint32 ui32Chunk = ui32BlockSize - PACKET_OVERHEAD;
            const int iMaximum = static_cast<int>(std::min<quint64>(ui64Total, INT_MAX));
            m_bGiveUp = false;
            poTimer->start(iGiveUpMs);
            CBusyDialog oFlashing(a_poParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            setUpDialog(oFlashing, CDownloadHandlerIf::tr("Wait..."), CDownloadHandlerIf::tr("Flashing device"));
            oFlashing.setRange(0, iMaximum);
            oFlashing.show();
            setCursor(a_poParent, Qt::WaitCursor);
            setCursor(&oFlashing, Qt::WaitCursor);

            quint8* pui8Packet = poBuffer.get();
            quint64 ui64Address = 0;
            bool bBadResponse = false;
            while (!m_bGiveUp && ui64Address < ui64Total)
            {
                const quint32 ui32PacketAddress = static_cast<quint32>(ui64Address);
                const qint64 i64Read =
                    oFile.read(reinterpret_cast<char*>(pui8Packet + PACKET_OVERHEAD), ui32Chunk);
                const quint32 ui32Data = i64Read > 0 ? static_cast<quint32>(i64Read) : 0;
                if (ui32Data < ui32Chunk && ui64Address + ui32Data < ui64Total)
                {
                    // The file ends before its header says: what is missing
                    // cannot be sent, and the device holds no whole image.
                    bFailed = true;
                    break;
                }
                const quint16 ui16PayloadLength = static_cast<quint16>(ui32Data + 4);
                NFirmware::CFirmwarePacket oPacket(NFirmware::MAGIC_QXFP, 0, CHECKSUM_OFFSET, ui16PayloadLength,
                                                   ui32PacketAddress);
                oPacket.serialize(pui8Packet, PACKET_OVERHEAD);
                writeBigEndian32(pui8Packet + 4,
                                 NFirmware::CBootloaderProtocolPacket::computeChecksum(pui8Packet, ui32BlockSize));
                ui64Address += ui32Chunk;

                const int iLength = static_cast<int>(NFirmware::CBootloaderProtocolPacket::HEADER_LENGTH) +
                                    ui16PayloadLength;
                // The device's time to answer starts when the packet has
                // left the line: at 2400 Bd a full block alone takes 34 s.
                poTimer->start(lineTime(static_cast<quint32>(iLength)) + iGiveUpMs);
                if (!NSerialWait::writeAndWait(m_poSerialPort, pui8Packet, iLength))
                {
                    m_poSerialPort->clearError();
                }

                quint8 aui8Response[RESPONSE_LENGTH] = {};
                NFirmware::CFirmwarePacketResponse oResponse;
                const bool bGood = readResponse(m_poSerialPort, aui8Response, m_bGiveUp) &&
                                   oResponse.parse(aui8Response, RESPONSE_LENGTH) && oResponse.isOk() &&
                                   oResponse.getAddress() == ui32PacketAddress;
                if (!bGood && !m_bGiveUp)
                {
                    // Not repeated: the boot program expects the packets in
                    // sequence. The flash is reported as failed at the end.
                    bBadResponse = true;
                }
                QCoreApplication::processEvents();
                oFlashing.setValue(static_cast<int>(std::min<quint64>(ui64Address, iMaximum)));
                poTimer->start(iGiveUpMs);
            }
            oFlashing.setValue(static_cast<int>(std::min<quint64>(ui64Address, iMaximum)));
            // After the last packet the address lies a part of a chunk beyond
            // the total.
            ui32Percent = static_cast<quint32>(std::min<quint64>(100, ui64Address * 100 / ui64Total));
            oFile.close();
            oFlashing.hide();
            bFailed = bFailed || bBadResponse;
        }
    }

    setCursor(a_poParent, Qt::ArrowCursor);
    const bool bTimedOut = poTimer != nullptr && m_bGiveUp;
    delete poTimer;
    if (bTimedOut)
    {
        QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Timeout"),
                              CDownloadHandlerIf::tr("Could not flash device, because a timeout occured after %1% completion")
                                  .arg(ui32Percent),
                              QMessageBox::Ok, QMessageBox::NoButton);
        return false;
    }
    if (bFailed)
    {
        QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"), CDownloadHandlerIf::tr("Could not flash device, because an error occured"),
                              QMessageBox::Ok, QMessageBox::NoButton);
        return false;
    }
    QMessageBox oSuccess(a_poParent);
    oSuccess.setInformativeText(CDownloadHandlerIf::tr("Device has been successfully flashed. Please, check all configuration data."));
    oSuccess.setStandardButtons(QMessageBox::Ok);
    oSuccess.setDefaultButton(QMessageBox::Ok);
    oSuccess.exec();
    return true;
}

} // namespace NDownloadHandler
