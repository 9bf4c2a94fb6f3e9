// The header exchange: the device's header in, the check, the question, and
// the file's header (or the declining "KILL" header) out.
#include "downloadhandler/download_handler.h"

#include "downloadhandler/serial_wait.h"
#include "downloadhandler/wait_dialog.h"
#include "firmware/magic_numbers.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QSerialPort>
#include <QWidget>

#include <cstring>

namespace NDownloadHandler
{

// Needs the port that connectBootloader left in m_poSerialPort. A Cancel, a short read or a
// refused file returns before anything is written to the device; once the question is shown, an
// answer always goes out.
int CDownloadHandler::exchangeHeader(QWidget* a_poParent, QString a_oDeviceName, NFirmware::CHeader* a_poDeviceHeader,
                                     const NFirmware::CHeader* a_poFileHeader, quint32 a_ui32BootloaderMagic)
{
    // A magic given by the caller wins; 0 means the one heard in the handshake.
    const quint32 ui32Magic = a_ui32BootloaderMagic != 0 ? a_ui32BootloaderMagic : m_ui32BootloaderMagic;
    if (m_poSerialPort == nullptr)
    {
        return E_RESULT_FAILED;
    }

    QProgressDialog oProgress(a_poParent);
    showWaitDialog(oProgress, a_poParent, CDownloadHandlerIf::tr("Reading device information"));
    quint8 aui8Received[NFirmware::HEADER_SIZE];
    std::memset(aui8Received, 0xFF, sizeof(aui8Received));
    bool bCanceled = false;
    const quint16 ui16Read = readBytes(m_poSerialPort, aui8Received, NFirmware::HEADER_SIZE, &oProgress, &bCanceled);
    oProgress.close();
    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(Qt::ArrowCursor);
    }
    // Tested before the count, because a canceled read is usually short as well and would
    // otherwise be reported as a failure.
    if (bCanceled)
    {
        return E_RESULT_CANCELED;
    }
    // A partial header is never parsed, so a_poDeviceHeader keeps its former content.
    if (ui16Read < NFirmware::HEADER_SIZE)
    {
        return E_RESULT_FAILED;
    }
    a_poDeviceHeader->parse(aui8Received, NFirmware::HEADER_SIZE);

    QMessageBox oQuestion(a_poParent);
    const int iCheck =
        checkFileAgainstDevice(a_poParent, a_oDeviceName, a_poDeviceHeader, a_poFileHeader, ui32Magic, &oQuestion);
    if (iCheck != E_RESULT_OK)
    {
        return iCheck;
    }
    oQuestion.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Pressing Enter without reading declines the update; only an explicit Yes flashes.
    oQuestion.setDefaultButton(QMessageBox::No);
    const bool bYes = oQuestion.exec() == QMessageBox::Yes;

    quint8 aui8Answer[NFirmware::HEADER_SIZE] = {};
    a_poFileHeader->serialize(aui8Answer, NFirmware::HEADER_SIZE);
    if (!bYes)
    {
        // The same header beginning "KILL" ends the update.
        aui8Answer[0] = 'K';
        aui8Answer[1] = 'I';
        aui8Answer[2] = 'L';
        aui8Answer[3] = 'L';
    }
    // Sent for Yes and No alike, but only Yes returns E_RESULT_OK and lets the caller go on to
    // exchangeTransferInfo.
    NSerialWait::writeAndWait(m_poSerialPort, aui8Answer, NFirmware::HEADER_SIZE);
    return bYes ? E_RESULT_OK : E_RESULT_CANCELED;
}

} // namespace NDownloadHandler
