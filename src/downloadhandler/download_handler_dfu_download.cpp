// The USB firmware download: erase, DfuSe download, reset, reconnect and
// the boot program's firmware check, in one progress dialog; the error box
// above that dialog, the status label and the erase's progress callback.
#include "downloadhandler/download_handler_dfu.h"

#include "downloadhandler/busy_dialog.h"
#include "firmware/magic_numbers.h"
#include "platform/clock.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu_cic/bootloader_status.h"
#include "usb/interfaces/usb_device_if.h"
#include "usb/request_budget.h"
#include "usb/usb_error.h"
#include "utilities/os_wrapper.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>

namespace NDownloadHandler
{

namespace
{

constexpr quint8 DFU_PROTOCOL_DFU_MODE = 2;
constexpr quint16 RECONNECT_PASSES = 5;
constexpr quint16 RECONNECT_PAUSE_MS = 200;
constexpr std::uint64_t IDLE_WAIT_MS = 5000;
constexpr std::uint64_t FIRMWARE_CHECK_MS = 5000;
// Long waits are cut into slices so that the window keeps repainting.
constexpr std::uint64_t WAIT_SLICE_MS = 50;
// How often the boot program is asked whether it is still there after the
// start command.
constexpr std::uint64_t DEPARTURE_POLL_MS = 10;
// A request of the check that failed is not sent again at once: a device
// that errs is given a moment.
constexpr std::uint64_t RETRY_PAUSE_MS = 10;
// A boot program that restarts into itself during every check never gives
// a verdict; after this many checks cut short the flash counts as failed.
constexpr int CHECK_ROUNDS = 5;

// Blocks of a_ui16TransferSize bytes for a_i64FileSize bytes, the last one
// possibly short; the empty closing block is not counted.
quint64 blockCount(qint64 a_i64FileSize, quint16 a_ui16TransferSize)
{
    const quint64 ui64Size = a_i64FileSize > 0 ? static_cast<quint64>(a_i64FileSize) : 0;
    return (ui64Size + a_ui16TransferSize - 1) / a_ui16TransferSize;
}

// Sleeps until a_ui64Ms have passed on the monotonic clock, processing
// events between slices; never returns early.
void waitProcessingEvents(std::uint64_t a_ui64Ms)
{
    const std::uint64_t ui64End = NPlatform::tickMs() + a_ui64Ms;
    for (std::uint64_t ui64Now = NPlatform::tickMs(); ui64Now < ui64End; ui64Now = NPlatform::tickMs())
    {
        NUtilities::sleep(static_cast<quint32>(std::min(ui64End - ui64Now, WAIT_SLICE_MS)));
        QCoreApplication::processEvents();
    }
}

QLabel* findStatusLabel(QMainWindow* a_poMainWindow)
{
    if (a_poMainWindow == nullptr)
    {
        return nullptr;
    }
    // statusBar() would create a status bar where there is none.
    QStatusBar* poStatusBar = a_poMainWindow->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    return poStatusBar == nullptr ? nullptr : poStatusBar->findChild<QLabel*>(QStringLiteral("StatusCodeDfuDevice"));
}

} // namespace

bool CDownloadHandlerDfu::sendData(QWidget* a_poParent, const NFirmware::CHeader* a_poFileHeader, QString a_oFileName)
{
    qDebug() << "CDownloadHandlerDfu::sendData(.. ) start" << a_oFileName;
    int iError = m_poDfuDevice == nullptr ? 1 : 0;
    QMainWindow* poMainWindow = qobject_cast<QMainWindow*>(a_poParent);

    CBusyDialog oProgress(a_poParent);
    oProgress.setLabelText(CDownloadHandlerIf::tr("Preparing download"));
    oProgress.setRange(0, 100);
    oProgress.setWindowTitle(CDownloadHandlerIf::tr("Wait..."));
    oProgress.setWindowModality(Qt::ApplicationModal);
    oProgress.setCursor(Qt::WaitCursor);
    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(Qt::WaitCursor);
    }
    oProgress.setLabelText(CDownloadHandlerIf::tr("Erasing flash..."));
    oProgress.setMinimumDuration(0);
    oProgress.setValue(oProgress.minimum());
    QCoreApplication::processEvents();
    oProgress.setValue(oProgress.minimum() + 1);
    QCoreApplication::processEvents();

    // Refused before anything is erased: a file that went away or shrank
    // since its check cannot be written, without a transfer size there is
    // no block count, and beyond the last block number the image would be
    // written over itself.
    QFile oFile(a_oFileName);
    bool bRefused = false;
    if (m_poDfuDevice != nullptr)
    {
        bRefused = !openFlashFile(&oProgress, oFile, a_poFileHeader);
        const quint16 ui16TransferSize = m_poDfuDevice->getTransferSize();
        if (!bRefused && (ui16TransferSize == 0 || a_poFileHeader == nullptr ||
                          blockCount(oFile.size(), ui16TransferSize) > qx_usb::dfu::DfuDevice::MaxBlockIndex))
        {
            qDebug() << "CDownloadHandlerDfu::sendData(.. ) refused: transfer size" << ui16TransferSize;
            bRefused = true;
        }
        if (bRefused)
        {
            iError = 1;
        }
    }

    if (!bRefused)
    {
        bool bEraseFailed = true;
        if (m_poDfuDevice != nullptr)
        {
            ProgressBarCallBack oCallBack(&oProgress, oProgress.value());
            bEraseFailed = m_poDfuDevice->erase(&oCallBack) != 0;
        }
        // Asked also after a failed erase, so that the label tells why.
        const bool bDfuError = resetDfuErrorState(poMainWindow);
        if (bEraseFailed || bDfuError)
        {
            showError(&oProgress, CDownloadHandlerIf::tr("Erasing flash failed! Device returns error."));
            iError = 1;
        }
        else if (!downloadImage(&oProgress, a_poFileHeader, oFile, oProgress.value() + 1))
        {
            iError = 1;
        }
        else
        {
            reconnectAndCheck(a_poParent, &oProgress, &iError);
        }
    }

    const bool bFlashed = iError == 0;
    if (bFlashed)
    {
        QMessageBox oSuccess(a_poParent);
        oSuccess.setInformativeText(
            CDownloadHandlerIf::tr("Device has been successfully flashed. Please, check all configuration data."));
        oSuccess.setStandardButtons(QMessageBox::Ok);
        oSuccess.setDefaultButton(QMessageBox::Ok);
        oSuccess.exec();
    }
    else
    {
        showError(&oProgress, CDownloadHandlerIf::tr("Could not flash device, because an error occured"));
    }
    oProgress.hide();
    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(Qt::ArrowCursor);
    }
    qDebug() << "CDownloadHandlerDfu::sendData(.. ) end" << bFlashed;
    return bFlashed;
}

bool CDownloadHandlerDfu::openFlashFile(QProgressDialog* a_poProgress, QFile& a_roFile,
                                        const NFirmware::CHeader* a_poFileHeader)
{
    // The image the checksum covers lies behind the header; a file that no
    // longer holds it all would be cut off in the middle of the download.
    const quint64 ui64Promised =
        a_poFileHeader == nullptr
            ? 0
            : std::max<quint64>(NFirmware::HEADER_SIZE,
                                static_cast<quint64>(a_poFileHeader->getOffset()) + a_poFileHeader->getSize());
    if (!a_roFile.open(QIODevice::ReadOnly) || static_cast<quint64>(std::max<qint64>(a_roFile.size(), 0)) < ui64Promised)
    {
        qDebug() << "CDownloadHandlerDfu::sendData(.. ) flash file not usable" << a_roFile.fileName()
                 << a_roFile.size() << ui64Promised;
        showError(a_poProgress, CDownloadHandlerIf::tr("Could not open flash file for reading"));
        return false;
    }
    return true;
}

bool CDownloadHandlerDfu::downloadImage(QProgressDialog* a_poProgress, const NFirmware::CHeader* a_poFileHeader,
                                        QFile& a_roFile, int a_iBase)
{
    a_poProgress->setLabelText(CDownloadHandlerIf::tr("Downloading firmware..."));
    if (m_poDfuDevice->setDownloadAddress(a_poFileHeader->getFlashStartAddress()) < 0)
    {
        showError(a_poProgress, CDownloadHandlerIf::tr("Preparation of download failed! Invalid address."));
        return false;
    }

    const quint16 ui16TransferSize = m_poDfuDevice->getTransferSize();
    const quint64 ui64FileSize = static_cast<quint64>(std::max<qint64>(a_roFile.size(), 0));
    const quint64 ui64Blocks = blockCount(a_roFile.size(), ui16TransferSize);
    const quint64 ui64Base = static_cast<quint64>(a_iBase);
    const quint64 ui64Step = 100 - std::min<quint64>(ui64Base, 100);
    QByteArray oBuffer(ui16TransferSize, '\0');
    quint64 ui64Sent = 0;
    int iBlockResult = 0;
    for (quint64 ui64Block = 0; ui64Block <= ui64Blocks; ++ui64Block)
    {
        const int iValue = ui64Blocks == 0 ? 100 : static_cast<int>(ui64Block * ui64Step / ui64Blocks + ui64Base);
        const quint16 ui16Chunk = static_cast<quint16>(std::min<quint64>(ui64FileSize - ui64Sent, ui16TransferSize));
        const qint64 i64Read = ui16Chunk == 0 ? 0 : a_roFile.read(oBuffer.data(), ui16Chunk);
        if (i64Read != ui16Chunk)
        {
            showError(a_poProgress,
                      CDownloadHandlerIf::tr("Error during reading file occured! Error: %1").arg(i64Read));
            return false;
        }
        ui64Sent += ui16Chunk;
        // The whole counter: downloadBlock refuses one whose block number
        // would wrap (the count was checked before the erase).
        iBlockResult =
            m_poDfuDevice->downloadBlock(reinterpret_cast<const std::uint8_t*>(oBuffer.constData()), ui16Chunk,
                                         static_cast<quint16>(std::min<quint64>(ui64Block, 0xFFFF)));
        a_poProgress->setValue(iValue);
        if (iBlockResult < 0)
        {
            qDebug() << "CDownloadHandlerDfu::sendData(.. ) block" << ui64Block << "refused" << iBlockResult;
            break;
        }
    }

    const bool bIdle = iBlockResult >= 0 && waitForIdleAfterDownload();
    a_poProgress->setValue(100);
    if (!bIdle)
    {
        showError(a_poProgress, CDownloadHandlerIf::tr("Error occured during downloading of the firmware."));
        return false;
    }
    return true;
}

bool CDownloadHandlerDfu::waitForIdleAfterDownload()
{
    // The monotonic clock: a change of the wall clock neither stretches nor
    // cuts the wait.
    const std::uint64_t ui64Deadline = NPlatform::tickMs() + IDLE_WAIT_MS;
    while (m_poDfuDevice->status.bState != qx_usb::dfu::dfuIDLE && NPlatform::tickMs() < ui64Deadline)
    {
        // The device is not asked before the time it named; one that names
        // more than a minute is faulty.
        const std::uint32_t ui32PollTimeout = m_poDfuDevice->status.bwPollTimeout;
        if (ui32PollTimeout > qx_usb::dfu::DfuDevice::MaxPollTimeoutMs)
        {
            qDebug() << "CDownloadHandlerDfu::sendData(.. ) absurd poll time-out" << ui32PollTimeout;
            return false;
        }
        waitProcessingEvents(ui32PollTimeout);
        if (m_poDfuDevice->getFirmwareStatus() != 0)
        {
            return false;
        }
    }
    return m_poDfuDevice->status.bState == qx_usb::dfu::dfuIDLE;
}

void CDownloadHandlerDfu::reconnectAndCheck(QWidget* a_poParent, QProgressDialog* a_poProgress, int* a_piError)
{
    a_poProgress->setLabelText(CDownloadHandlerIf::tr("Reset device..."));
    (void)m_poDfuDevice->clearErrorState();
    const int iReset = m_poDfuDevice->device->reset();
    qDebug() << "CDownloadHandlerDfu::sendData(.. ) reset" << iReset;
    // -5: the device is gone from its old address, as it restarts.
    if (iReset != qx_usb::UsbSuccess && iReset != qx_usb::UsbErrorNotFound)
    {
        showError(a_poProgress,
                  CDownloadHandlerIf::tr("Firmware flashed but USB reset failed! Manual start is necessary!"));
        *a_piError = 1;
    }

    a_poProgress->setLabelText(CDownloadHandlerIf::tr("Reconnect to device..."));
    // The searches reset the member.
    const TDeviceInfo oDevice = m_oDeviceInfo;
    if (findDfuDeviceSimple(a_poParent, oDevice, QString(), a_piError, E_ADDRESS_DESCRIPTOR, RECONNECT_PASSES,
                            RECONNECT_PAUSE_MS) != 0)
    {
        if (findDfuDevice(a_poParent, oDevice, DFU_PROTOCOL_DFU_MODE, QString(), a_piError, E_ADDRESS_REGISTER, 1, 0) !=
            0)
        {
            showError(a_poProgress,
                      CDownloadHandlerIf::tr("Firmware flashed but USB reset failed! Manual start is necessary!"));
            *a_piError = 1;
        }
        else
        {
            (void)m_poDfuDevice->resetToFirmware();
            waitForDeparture();
        }
    }
    if (*a_piError != 0)
    {
        showError(a_poProgress, CDownloadHandlerIf::tr("Error occured during reconnect to bootloader."));
        return;
    }
    verifyFirmware(a_poParent, a_poProgress, oDevice, a_piError);
}

void CDownloadHandlerDfu::waitForDeparture()
{
    // The boot program answers for a moment after the start command before
    // it leaves the bus; a search in that moment would take the restarting
    // device for one whose boot program stays. Its result does not matter
    // here: the search decides.
    const std::uint64_t ui64End = NPlatform::tickMs() + std::uint64_t(RECONNECT_PASSES) * RECONNECT_PAUSE_MS;
    while (m_poDfuDevice->getCicStatus() >= 0 && NPlatform::tickMs() < ui64End)
    {
        waitProcessingEvents(DEPARTURE_POLL_MS);
    }
}

void CDownloadHandlerDfu::verifyFirmware(QWidget* a_poParent, QProgressDialog* a_poProgress,
                                         const TDeviceInfo& a_roDevice, int* a_piError)
{
    const ESearchResult eSearch =
        searchDevices(a_poParent, a_roDevice, DFU_PROTOCOL_DFU_MODE, true, QString(), a_piError, E_ADDRESS_REGISTER,
                      RECONNECT_PASSES, RECONNECT_PAUSE_MS, E_UNREAD_ASKED_AGAIN);
    // A device that cannot tell its address, or that is seen neither
    // running nor back in its boot program, is not known to run its
    // firmware.
    const auto failReconnect = [&]()
    {
        if (*a_piError == 0)
        {
            *a_piError = 1;
        }
        showError(a_poProgress, CDownloadHandlerIf::tr("Error occured during reconnect to bootloader."));
    };
    if (eSearch == E_SEARCH_ABORTED)
    {
        failReconnect();
        return;
    }
    if (eSearch == E_SEARCH_NOT_FOUND)
    {
        // Not in its boot program any more: the new firmware runs.
        if (*a_piError != 0)
        {
            showError(a_poProgress, CDownloadHandlerIf::tr("Error occured during reconnect to bootloader."));
        }
        return;
    }
    // Leaving in the middle of the check proves only that it left: it has
    // to be seen running its firmware, or back in its boot program, which
    // then gives its verdict.
    for (int iRound = 0; iRound < CHECK_ROUNDS; ++iRound)
    {
        switch (checkFirmware(a_poProgress))
        {
        case E_CHECK_OK:
            return;
        case E_CHECK_FAILED:
            *a_piError = 1;
            return;
        case E_CHECK_DEVICE_GONE:
            break;
        }
        const ESighting eSighting = awaitSighting(a_poParent, a_roDevice, a_piError);
        qDebug() << "CDownloadHandlerDfu::sendData(.. ) device left during the check, sighting" << eSighting;
        if (eSighting == E_SEEN_RUNNING)
        {
            return;
        }
        if (eSighting == E_NOT_SEEN)
        {
            break;
        }
    }
    failReconnect();
}

CDownloadHandlerDfu::ECheckResult CDownloadHandlerDfu::checkFirmware(QProgressDialog* a_poProgress)
{
    const std::uint64_t ui64Deadline = NPlatform::tickMs() + FIRMWARE_CHECK_MS;
    // A device that hangs costs the check one request time-out at most.
    const qx_usb::RequestBudget oBudget(FIRMWARE_CHECK_MS);
    using qx_usb::dfu_cic::BootloaderStatus;
    const quint16 ui16Unknown = static_cast<quint16>(BootloaderStatus::Unknown);
    quint16 ui16Status = ui16Unknown;
    bool bSession = false;
    for (;;)
    {
        int iResult = 0;
        if (!bSession)
        {
            iResult = m_poDfuDevice->openSession();
            bSession = iResult >= 0;
        }
        bool bRead = false;
        if (bSession)
        {
            iResult = m_poDfuDevice->readBootloaderStatus();
            ui16Status = m_poDfuDevice->getBootloaderStatus();
            bRead = m_poDfuDevice->isBootloaderStatusRead();
        }
        // Register 4 once read is the verdict, also when the processing
        // status after it fails; a refresh that could not select it leaves
        // OtherError without reading it, which is no verdict.
        if (bRead && ui16Status != ui16Unknown)
        {
            break;
        }
        // A device on its way out, or just back, answers with errors for a
        // while, and a failed read says nothing about the firmware: only a
        // verdict or the deadline ends the check of a device that is still
        // there.
        if (iResult < 0 && hasLeftTheBus(*m_poDfuDevice))
        {
            return E_CHECK_DEVICE_GONE;
        }
        if (NPlatform::tickMs() >= ui64Deadline)
        {
            break;
        }
        if (iResult < 0)
        {
            waitProcessingEvents(RETRY_PAUSE_MS);
        }
        else
        {
            QCoreApplication::processEvents();
        }
    }
    qDebug() << "CDownloadHandlerDfu::sendData(.. ) bootloader status" << ui16Status << "session" << bSession;
    if (!bSession)
    {
        return E_CHECK_FAILED;
    }

    QString oReason;
    switch (static_cast<BootloaderStatus>(ui16Status))
    {
    case BootloaderStatus::Ok:
        return E_CHECK_OK;
    case BootloaderStatus::BootloaderCorrupted:
        oReason = CDownloadHandlerIf::tr("Boot Loader corrupted.");
        break;
    case BootloaderStatus::FirmwareCorrupted:
        oReason = CDownloadHandlerIf::tr("Firmware corrupted.");
        break;
    case BootloaderStatus::OtherError:
        oReason = CDownloadHandlerIf::tr("Other error.");
        break;
    case BootloaderStatus::Unknown:
    default:
        oReason = CDownloadHandlerIf::tr("unknow error: ") + QString::number(ui16Status);
        break;
    }
    showError(a_poProgress, CDownloadHandlerIf::tr("Firmware check failed.") + oReason);
    return E_CHECK_FAILED;
}

void CDownloadHandlerDfu::showError(QProgressDialog* a_poProgressDialog, const QString& a_oMessage)
{
    // Not modal while the box is up, so that the box is the one that takes
    // the input, and shown, so that the user sees where it stopped.
    a_poProgressDialog->hide();
    a_poProgressDialog->setWindowModality(Qt::NonModal);
    a_poProgressDialog->show();
    QMessageBox::critical(a_poProgressDialog->nativeParentWidget(), CDownloadHandlerIf::tr("Error"), a_oMessage,
                          QMessageBox::Ok);
    a_poProgressDialog->hide();
    a_poProgressDialog->setWindowModality(Qt::ApplicationModal);
    a_poProgressDialog->show();
}

bool CDownloadHandlerDfu::resetDfuErrorState(QMainWindow* a_poMainWindow)
{
    if (m_poDfuDevice == nullptr || m_poDfuDevice->status.bState != qx_usb::dfu::dfuERROR)
    {
        return false;
    }
    QLabel* poLabel = findStatusLabel(a_poMainWindow);
    if (poLabel == nullptr)
    {
        return true;
    }
    if (m_poDfuDevice->clearErrorState() != 0)
    {
        poLabel->setText(CDownloadHandlerIf::tr("Status Code: %1")
                             .arg(static_cast<int>(qx_usb::dfu_cic::BootloaderStatus::OtherError)));
    }
    else
    {
        (void)m_poDfuDevice->readBootloaderStatus();
        poLabel->setText(CDownloadHandlerIf::tr("Status Code: %1").arg(m_poDfuDevice->getBootloaderStatus()));
    }
    return true;
}

ProgressBarCallBack::ProgressBarCallBack(QProgressDialog* a_poProgressDialog, int a_iValueOffset)
    : m_poProgressDialog(a_poProgressDialog), m_iValueOffset(a_iValueOffset)
{
}

ProgressBarCallBack::~ProgressBarCallBack() = default;

void ProgressBarCallBack::onProgress(int a_iValue)
{
    // A long erase reports one value per status poll; at the maximum the
    // dialog would count as done, and the download needs the rest.
    m_poProgressDialog->setValue(std::min(m_iValueOffset + a_iValue, m_poProgressDialog->maximum() - 1));
    QCoreApplication::processEvents();
}

} // namespace NDownloadHandler
