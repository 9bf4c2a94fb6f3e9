// The interface's destructor and the device choice and port-link wait that
// both handlers share.
#include "downloadhandler/download_handler_if.h"

#include "downloadhandler/wait_dialog.h"
#include "deviceconnection/device_connection_thread.h"
#include "utilities/os_wrapper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStringList>
#include <QWidget>

namespace NDownloadHandler
{

CDownloadHandlerIf::~CDownloadHandlerIf() = default;

int CDownloadHandlerIf::selectDevice(QWidget* a_poParent, const TDeviceList& a_oDeviceList, int* a_piIndex)
{
    QStringList oItems;
    for (const TDeviceInfo& roDevice : a_oDeviceList)
    {
        // Port names and numbers read the same in every language.
        oItems << QString("%1: firmware version: %2.%3.%4.%5")
                      .arg(roDevice.m_oPort)
                      .arg(roDevice.m_oFirmwareVersion.getMajor())
                      .arg(roDevice.m_oFirmwareVersion.getMinor())
                      .arg(roDevice.m_oFirmwareVersion.getBuild())
                      .arg(roDevice.m_oFirmwareVersion.getRevision());
    }
    if (oItems.size() == 1)
    {
        *a_piIndex = 0;
        return E_RESULT_OK;
    }
    bool bOk = false;
    const QString oChosen =
        QInputDialog::getItem(a_poParent, tr("%1 compatible devices.").arg(oItems.size()),
                              tr("Select device for installation."), oItems, 0, false, &bOk);
    *a_piIndex = oItems.indexOf(oChosen);
    if (!bOk)
    {
        QMessageBox::critical(a_poParent, tr("Error"), tr("Error selecting device."), QMessageBox::Ok,
                              QMessageBox::NoButton);
        return E_RESULT_ERROR_SHOWN;
    }
    return E_RESULT_OK;
}

void CDownloadHandlerIf::connectPortLink(QWidget* a_poParent, const QString& a_oDeviceName, const QString& a_oPort,
                                         int* a_piResult, int* a_piPortLinkState)
{
    *a_piPortLinkState = -1;
    NDeviceConnection::CDeviceConnectionThread::instance().doPortLinkConnection(a_oPort);

    QProgressDialog oProgress(a_poParent);
    showWaitDialog(oProgress, a_poParent, tr("Connecting to %1").arg(a_oDeviceName));
    // No time limit of its own: the thread reports after its six tries.
    while (*a_piResult == E_RESULT_OK && *a_piPortLinkState == -1)
    {
        QCoreApplication::processEvents();
        if (oProgress.wasCanceled())
        {
            *a_piResult = E_RESULT_CANCELED;
        }
        NUtilities::sleep(25);
    }
    // A Cancel is the user's choice, not a fault of the port: it stays 2, so
    // that the caller blames nothing.
    if (*a_piPortLinkState != 1 && *a_piResult != E_RESULT_CANCELED)
    {
        *a_piResult = E_RESULT_FAILED;
    }
    oProgress.close();
    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(Qt::ArrowCursor);
    }
}

} // namespace NDownloadHandler
