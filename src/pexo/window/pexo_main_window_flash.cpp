// The main window's flash sequence: one flash of the current file into one
// device through a download handler made for it.
#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

#include <memory>

#include "downloadhandler/download_handler.h"
#include "downloadhandler/download_handler_dfu.h"
#include "pexo/window/flash_input_lock.h"
#include "pexo/window/pexo_main_window.h"

namespace NPexo
{

namespace
{

const int HEADER_RESULT_ACCESS_LEVEL = 128;
const quint8 IGX1_FAMILY = 1;
const quint16 IGX1_NUMBER = 13;

// The first rule that holds decides. Only the first matching device counts.
// The label holds the file's device name (manufacturer, family, model), so
// its rule holds only for a name that begins with "DFU_".
bool choosesUsb(const TDeviceList& a_roMatching, const QString& a_roDeviceLabel, const CDeviceID& a_roFileDevice)
{
    if (!a_roMatching.isEmpty() && a_roMatching.first().m_ui8UsbDeviceAddress != 0)
        return true;
    if (a_roDeviceLabel.trimmed().startsWith(QLatin1String("DFU_"), Qt::CaseSensitive))
        return true;
    return a_roFileDevice.getFamily() == IGX1_FAMILY && a_roFileDevice.getNumber() == IGX1_NUMBER;
}

} // namespace

void CPexoMainWindow::onActionFlash()
{
    qDebug() << "CPexoMainWindow::onActionFlash( void ) start ";
    if (m_iHeaderResult != 0) {
        const QString oText = m_iHeaderResult == HEADER_RESULT_ACCESS_LEVEL
                                  ? tr("You don't have the required access level to flash this file!")
                                  : tr("Flash file not valid!");
        QMessageBox::critical(this, tr("Error"), oText, QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    m_bFlashRunning = true;
    flashFile();
    m_bFlashRunning = false;
    if (m_bQuitAfterFlash) {
        m_bQuitAfterFlash = false;
        close();
    }
}

void CPexoMainWindow::flashFile()
{
    // The flash works on the file and its device as they are now, whatever
    // the window holds later.
    const NFirmware::CHeader oFileHeader = m_oFileHeader;
    const QString oFileName = lineEditFileName->text();
    const QString oDeviceName = labelDeviceExt->text();
    std::unique_ptr<NDownloadHandler::CDownloadHandlerIf> poHandler;
    QLabel* poStatusCode = nullptr;
    QProgressBar* poProgress = statusBar()->findChild<QProgressBar*>("ProgressBarDeviceList");
    {
        // The handlers process events between their dialogs too, when no
        // modal dialog blocks the window: until the flash's last step has
        // returned, the window takes no input. It takes none from the
        // Notice on, since the Notice's own loop goes on for a moment after
        // its Yes, with the box gone.
        const CFlashInputLock oLock(this);
        if (QMessageBox::warning(this, tr("Notice"),
                                 tr("Save the configuration, before you start the firmware update or downgrade!\n\n"
                                    "Do you really want to proceed?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        const bool bUsb = choosesUsb(m_oDeviceListMatching, oDeviceName, oFileHeader.getDeviceID());
        if (bUsb) {
            poHandler.reset(new NDownloadHandler::CDownloadHandlerDfu(
                spinBoxResetDelay->value(), spinBoxTimeToWaitForPexo->value(), spinBoxTimeToWaitBeforePexo->value()));
            poStatusCode = statusBar()->findChild<QLabel*>("StatusCodeDfuDevice");
            if (poStatusCode != nullptr) {
                poStatusCode->setText(tr("Status Code: %1").arg(0));
                poStatusCode->show();
            }
        } else {
            poHandler.reset(new NDownloadHandler::CDownloadHandler(
                spinBoxResetDelay->value(), spinBoxTimeToWaitForPexo->value(), spinBoxTimeToWaitBeforePexo->value()));
        }
        if (poProgress != nullptr)
            poProgress->setEnabled(false);
        runFlashSteps(poHandler.get(), oFileHeader, oFileName, oDeviceName);
    }
    qDebug() << "CPexoMainWindow::onActionFlash( void ) end ";
    if (poProgress != nullptr)
        poProgress->setEnabled(true);
    updateWidgetStates();
    // The search disables Flash until it is over, and Qt would move the
    // focus on from it to a widget of its own choosing, where the user's
    // keys would go: during the search no widget of the window has the
    // focus, and the one that has it now gets it back at the search's end,
    // unless the user has given a widget the focus meanwhile.
    m_poFocusAfterSearch = focusWidget();
    if (!m_poFocusAfterSearch.isNull())
        m_poFocusAfterSearch->clearFocus();
    // The new search runs while the handler still exists; the handler has
    // closed its port, so the search can open it again.
    onActionRescan();
    if (poStatusCode != nullptr)
        poStatusCode->hide();
    poHandler.reset();
}

void CPexoMainWindow::giveFocusBackAfterSearch()
{
    const QPointer<QWidget> poFocus = m_poFocusAfterSearch;
    m_poFocusAfterSearch.clear();
    if (!poFocus.isNull() && focusWidget() == nullptr)
        CFlashInputLock::giveFocus(this, poFocus);
}

void CPexoMainWindow::runFlashSteps(NDownloadHandler::CDownloadHandlerIf* a_poHandler,
                                    const NFirmware::CHeader& a_roFileHeader, const QString& a_oFileName,
                                    const QString& a_oDeviceName)
{
    qDebug() << "CPexoMainWindow::onActionFlash( void ) --------------- calling connectBootloader ";
    const bool bAutoDetect = comboBoxPortSelection->currentText()
                             == NDeviceConnection::CDeviceConnectionThread::instance().autoDetectText();
    const TPortList oPorts = bAutoDetect ? m_oPortListAvailable : m_oPortListUsed;
    const int iConnect = a_poHandler->connectBootloader(this, a_oDeviceName.trimmed(), oPorts,
                                                        m_oDeviceListMatching);
    m_ui32BootloaderMagic = a_poHandler->getBootloaderMagic();
    updateDeviceListView();

    int iHeader = NDownloadHandler::CDownloadHandlerIf::E_RESULT_FAILED;
    if (iConnect == NDownloadHandler::CDownloadHandlerIf::E_RESULT_OK) {
        qDebug() << "CPexoMainWindow::onActionFlash( void ) --------------- calling exchangeHeader ";
        iHeader = a_poHandler->exchangeHeader(this, a_oDeviceName, &m_oDeviceHeader, &a_roFileHeader,
                                              m_ui32BootloaderMagic);
    } else if (iConnect == NDownloadHandler::CDownloadHandlerIf::E_RESULT_FAILED) {
        QMessageBox::critical(this, tr("Error"), tr("Could not open port."), QMessageBox::Ok, QMessageBox::NoButton);
    }
    // Read again whatever the connection gave: the header step may have
    // ended the boot program's session.
    m_ui32BootloaderMagic = a_poHandler->getBootloaderMagic();
    updateDeviceListView();

    if (iConnect == NDownloadHandler::CDownloadHandlerIf::E_RESULT_OK) {
        if (iHeader == NDownloadHandler::CDownloadHandlerIf::E_RESULT_OK) {
            qDebug() << "CPexoMainWindow::onActionFlash( void ) --------------- calling exchangeTransferInfo ";
            const int iTransfer = a_poHandler->exchangeTransferInfo(this);
            if (iTransfer == NDownloadHandler::CDownloadHandlerIf::E_RESULT_OK) {
                qDebug() << "CPexoMainWindow::onActionFlash( void ) --------------- calling sendData ";
                // The handler tells the user the outcome itself.
                a_poHandler->sendData(this, &a_roFileHeader, a_oFileName);
            } else if (iTransfer == NDownloadHandler::CDownloadHandlerIf::E_RESULT_FAILED) {
                QMessageBox::critical(this, tr("Error"), tr("Could not exchange transfer information."),
                                      QMessageBox::Ok);
            }
        } else if (iHeader == NDownloadHandler::CDownloadHandlerIf::E_RESULT_FAILED) {
            QMessageBox::critical(this, tr("Error"), tr("Could not exchange header information."), QMessageBox::Ok);
        }
    }

    m_ui32BootloaderMagic = 0;
    m_oDeviceHeader.getDeviceID().set(0, 0, 0);
    updateDeviceListView();
    qDebug() << "CPexoMainWindow::onActionFlash( void ) --------------- calling disconnectBootloader ";
    a_poHandler->disconnectBootloader(this);
}

} // namespace NPexo
