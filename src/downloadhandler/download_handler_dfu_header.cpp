// The USB header exchange: the device's header, the file check, the unlock
// and the user's confirmation.
#include "downloadhandler/download_handler_dfu.h"

#include "usb/interfaces/usb_device_if.h"
#include "utilities/os_wrapper.h"

#include <QDebug>
#include <QMessageBox>
#include <QWidget>

namespace NDownloadHandler
{

namespace
{
constexpr quint32 RESTART_PAUSE_MS = 500;
} // namespace

int CDownloadHandlerDfu::exchangeHeader(QWidget* a_poParent, QString a_oDeviceName,
                                        NFirmware::CHeader* a_poDeviceHeader, const NFirmware::CHeader* a_poFileHeader,
                                        quint32 a_ui32BootloaderMagic)
{
    if (m_poDfuDevice == nullptr || a_poDeviceHeader == nullptr || a_poFileHeader == nullptr)
    {
        return E_RESULT_FAILED;
    }
    // Checking the file against a header the device never sent would judge
    // it by whatever the caller held.
    const int iRead = m_poDfuDevice->readFirmwareHeader();
    if (iRead != 0)
    {
        qDebug() << "CDownloadHandlerDfu::exchangeHeader(.. ) device header not read" << iRead;
        return E_RESULT_FAILED;
    }
    *a_poDeviceHeader = m_poDfuDevice->firmwareHeader;

    QMessageBox oQuestion(a_poParent);
    const int iCheck = checkFileAgainstDevice(a_poParent, a_oDeviceName, a_poDeviceHeader, a_poFileHeader,
                                              a_ui32BootloaderMagic, &oQuestion);
    // The boot program gets the header before the user decides, also when
    // the check refused the file.
    const int iUnlock = m_poDfuDevice->unlockDownload(*a_poFileHeader);
    if (iUnlock != 0)
    {
        qDebug() << "CDownloadHandlerDfu::exchangeHeader(.. ) unlock refused" << iUnlock;
        return E_RESULT_FAILED;
    }
    if (iCheck != E_RESULT_OK)
    {
        return iCheck;
    }

    oQuestion.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    oQuestion.setDefaultButton(QMessageBox::No);
    if (oQuestion.exec() == QMessageBox::Yes)
    {
        return E_RESULT_OK;
    }
    // The boot program restarts the device on the reset.
    (void)m_poDfuDevice->close();
    const int iReset = m_poDfuDevice->device->reset();
    qDebug() << "CDownloadHandlerDfu::exchangeHeader(.. ) declined, reset" << iReset;
    NUtilities::sleep(RESTART_PAUSE_MS);
    return E_RESULT_CANCELED;
}

} // namespace NDownloadHandler
