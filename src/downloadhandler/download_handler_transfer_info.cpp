// The transfer-information negotiation: block size, reserved byte and baud
// rate, then the switch to the agreed rate.
#include "downloadhandler/download_handler.h"

#include "downloadhandler/serial_wait.h"
#include "downloadhandler/wait_dialog.h"
#include "firmware/magic_numbers.h"
#include "utilities/os_wrapper.h"

#include <QProgressDialog>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace NDownloadHandler
{

namespace
{
constexpr int NEGOTIATION_GIVE_UP_MS = 10000;
constexpr quint16 OFFERED_BLOCK_SIZE = 8192;
constexpr quint8 OFFERED_RESERVED = 0;
constexpr quint8 OFFERED_BAUD_RATE_INDEX = 5;
// A packet carries 16 bytes of its own before the data: a block of 16 bytes
// or less leaves no room for data and the transfer could never end.
constexpr quint16 SMALLEST_USABLE_BLOCK_SIZE = 17;
constexpr quint32 SWITCH_PAUSE_MS = 200;

enum EPass
{
    E_PASS_RECORD,   // 8 bytes are in
    E_PASS_GIVE_UP,  // the give-up time passed first
    E_PASS_CANCELED  // the user pressed Cancel
};

// Reads one 8-byte record, one byte per pass; a pass without input processes
// events and sleeps a poll interval. a_roPace spans the passes of the whole
// negotiation: a device that answers every echo at once fills each record
// in far less than an interval.
EPass readRecord(QSerialPort* a_poPort, quint8* a_pui8Record, const bool& a_rbGiveUp, QProgressDialog& a_roProgress,
                 NSerialWait::CEventPace& a_roPace)
{
    quint32 ui32Read = 0;
    while (ui32Read < NFirmware::TRANSFER_INFO_SIZE)
    {
        const bool bByte =
            NSerialWait::waitForInput(a_poPort, 1) && NSerialWait::readOneByte(a_poPort, &a_pui8Record[ui32Read]);
        if (bByte)
        {
            ++ui32Read;
            // A whole record is handled before a give-up is looked at.
            if (ui32Read == NFirmware::TRANSFER_INFO_SIZE || !a_roPace.isDue())
            {
                continue;
            }
        }
        a_roPace.processEvents();
        if (a_roProgress.wasCanceled())
        {
            return E_PASS_CANCELED;
        }
        if (a_rbGiveUp)
        {
            return E_PASS_GIVE_UP;
        }
        if (!bByte)
        {
            NUtilities::sleep(NSerialWait::POLL_INTERVAL_MS);
        }
    }
    return E_PASS_RECORD;
}
} // namespace

int CDownloadHandler::exchangeTransferInfo(QWidget* a_poParent)
{
    if (m_poSerialPort == nullptr)
    {
        return E_RESULT_FAILED;
    }
    QProgressDialog oProgress(a_poParent);
    showWaitDialog(oProgress, a_poParent, CDownloadHandlerIf::tr("Reading transfer information"));

    m_oTransferInfo = NFirmware::CTransferInfo(OFFERED_BLOCK_SIZE, OFFERED_RESERVED, OFFERED_BAUD_RATE_INDEX);
    NFirmware::CTransferInfo oDeviceInfo;
    QTimer* poTimer = startGiveUpTimer(NEGOTIATION_GIVE_UP_MS);
    NSerialWait::CEventPace oPace;
    int iResult = E_RESULT_FAILED;
    bool bAgreed = false;
    while (!bAgreed && !m_bGiveUp)
    {
        quint8 aui8Record[NFirmware::TRANSFER_INFO_SIZE] = {};
        const EPass ePass = readRecord(m_poSerialPort, aui8Record, m_bGiveUp, oProgress, oPace);
        if (ePass == E_PASS_CANCELED)
        {
            iResult = E_RESULT_CANCELED;
            break;
        }
        if (ePass == E_PASS_GIVE_UP)
        {
            break;
        }
        if (oDeviceInfo.parse(aui8Record, NFirmware::TRANSFER_INFO_SIZE) != 1)
        {
            // Not a record: handed back as it came, and the next is awaited.
            NSerialWait::writeAndWait(m_poSerialPort, aui8Record, NFirmware::TRANSFER_INFO_SIZE);
            continue;
        }
        if (oDeviceInfo.getBlockSize() < SMALLEST_USABLE_BLOCK_SIZE)
        {
            // Refused without an acknowledgement: the device must not start a
            // transfer that the tool will not run.
            break;
        }
        if (oDeviceInfo.getBlockSize() <= m_oTransferInfo.getBlockSize() &&
            oDeviceInfo.getReserved() <= m_oTransferInfo.getReserved() &&
            oDeviceInfo.getBaudRateIndex() <= m_oTransferInfo.getBaudRateIndex())
        {
            m_oTransferInfo = oDeviceInfo;
            // The acknowledgement is the device's own bytes.
            NSerialWait::writeAndWait(m_poSerialPort, aui8Record, NFirmware::TRANSFER_INFO_SIZE);
            bAgreed = true;
            break;
        }
        // A counter-offer: the smaller value of every field, in both records.
        oDeviceInfo.setBlockSize(std::min(oDeviceInfo.getBlockSize(), m_oTransferInfo.getBlockSize()));
        oDeviceInfo.setReserved(std::min(oDeviceInfo.getReserved(), m_oTransferInfo.getReserved()));
        oDeviceInfo.setBaudRateIndex(std::min(oDeviceInfo.getBaudRateIndex(), m_oTransferInfo.getBaudRateIndex()));
        m_oTransferInfo = oDeviceInfo;
        quint8 aui8Offer[NFirmware::TRANSFER_INFO_SIZE] = {};
        oDeviceInfo.serialize(aui8Offer, NFirmware::TRANSFER_INFO_SIZE);
        NSerialWait::writeAndWait(m_poSerialPort, aui8Offer, NFirmware::TRANSFER_INFO_SIZE);
    }
    delete poTimer;
    oProgress.close();
    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(Qt::ArrowCursor);
    }
    if (!bAgreed)
    {
        return iResult;
    }
    if (m_oTransferInfo.getBaudRateIndex() == m_iBaudRateIndex)
    {
        return E_RESULT_OK;
    }
    // The boot program switches after the same pause.
    NUtilities::sleep(SWITCH_PAUSE_MS);
    return setBaudrate(m_poSerialPort, m_oTransferInfo.getBaudRateIndex()) ? E_RESULT_OK : E_RESULT_FAILED;
}

} // namespace NDownloadHandler
