// Bringing the device into its boot program: choose the device, command a
// running one (after its family's access check) or have the user restart
// it, then take the port for the handshake.
#include "downloadhandler/download_handler.h"

#include "downloadhandler/bootloader_command_access.h"

#include "accessctrl/access_ctrl_info_base.h"
#include "accesshandler/access_handler.h"
#include "accesshandler/access_handler_factory.h"
#include "deviceconnection/device_connection_thread.h"
#include "firmware/device_variant.h"
#include "firmware/magic_numbers.h"
#include "serial/data_handler.h"
#include "serial/device_tags.h"
#include "utilities/os_wrapper.h"
#include "utilities/variant.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSerialPort>
#include <QVector>
#include <QWidget>

#include <memory>

namespace NDownloadHandler
{

namespace
{
// Old stepper drivers cannot be commanded into their boot program: they are
// restarted by hand.
bool isOldStepperDriver(const TDeviceInfo& a_roDevice)
{
    const CDeviceID& roId = a_roDevice.m_oDeviceID;
    // Family 2, number 1 and manufacturer 1 must match together; another device leaves here before
    // its versions are looked at.
    if (roId.getFamily() != 2 || roId.getNumber() != 1 || roId.getManufacturer() != 1)
    {
        return false;
    }
    // One old version is enough. A driver whose firmware has reached 1.0.0.11097 still counts as
    // old while its bootloader is below 0.20.1.11055, and the other way round.
    return a_roDevice.m_oBootloaderVersion < NFirmware::CVersion(0, 20, 1, 11055) ||
           a_roDevice.m_oFirmwareVersion < NFirmware::CVersion(1, 0, 0, 11097);
}

// The same two magics that listenForBootloader accepts as a greeting. Here the value comes from
// the device list and decides that no command is needed.
bool isBootProgram(quint32 a_ui32Magic)
{
    return a_ui32Magic == NFirmware::MAGIC_QXBL || a_ui32Magic == NFirmware::MAGIC_BLUP;
}
} // namespace

// Picks one of three ways into the handshake: restart by hand, listen at once to a device already
// in its boot program, or command a running one. Each way opens ports into oPorts and ends in
// listenForBootloader, which reports success by setting m_poSerialPort. The steps share iResult,
// and a step runs only while it is still E_RESULT_OK. The cleanup at the end is common to the
// three ways.
int CDownloadHandler::connectBootloader(QWidget* a_poParent, QString a_oDeviceName, TPortList a_oPortList,
                                        TDeviceList a_oDeviceList)
{
    // A handler serves one job; a port from an earlier call is not kept.
    delete m_poSerialPort;
    // Null is the start state the rest relies on: the listening loop runs only while no port is
    // chosen, and the cleanup and the final result test this pointer.
    m_poSerialPort = nullptr;
    int iResult = E_RESULT_OK;
    // Owns the ports opened below until the cleanup loop, which leaves out the one that became
    // m_poSerialPort.
    QList<QSerialPort*> oPorts;

    // With no listed device there is nothing to address a command to, so the user has to restart
    // it. oDevice then stays at its defaults and is not read.
    bool bRestartByHand = a_oDeviceList.isEmpty();
    TDeviceInfo oDevice;
    if (!bRestartByHand)
    {
        int iIndex = 0;
        iResult = selectDevice(a_poParent, a_oDeviceList, &iIndex);
        // selectDevice takes the index from indexOf, which gives -1 for a text that is not in the
        // list. Calling at() with that would be out of range.
        if (iResult == E_RESULT_OK && (iIndex < 0 || iIndex >= a_oDeviceList.size()))
        {
            iResult = E_RESULT_FAILED;
        }
        if (iResult == E_RESULT_OK)
        {
            oDevice = a_oDeviceList.at(iIndex);
            // The stepper rule comes before the magic: an old stepper driver
            // listed in its boot program is restarted by hand too.
            bRestartByHand = isOldStepperDriver(oDevice);
        }
    }

    if (iResult == E_RESULT_OK && bRestartByHand)
    {
        const int iAnswer = QMessageBox::information(
            a_poParent, CDownloadHandlerIf::tr("Request"),
            CDownloadHandlerIf::tr("Please, click OK when all possibly active IGXT connections have been released and the %1 has been "
               "stopped (it's power supply has been switched off)")
                .arg(a_oDeviceName),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
        // Closing the box without OK counts as a Cancel, and no port has been opened yet.
        if (iAnswer != QMessageBox::Ok)
        {
            iResult = E_RESULT_CANCELED;
        }
        else
        {
            // It is not known which port the restarted device is on, so the given ports are opened
            // together and polled in turn.
            openAllPorts(a_poParent, a_oPortList, &oPorts, &iResult);
            if (iResult == E_RESULT_OK)
            {
                // The counter argument has no effect in manual mode; the listener reads it only
                // for a countdown.
                listenForBootloader(a_poParent, a_oDeviceName, oPorts, E_LISTEN_MANUAL, 0, &iResult);
            }
        }
    }
    else if (iResult == E_RESULT_OK && isBootProgram(oDevice.m_ui32MagicNumber))
    {
        // Already in its boot program: no link, no access check, no
        // countdown; "KILL" starts after about a second.
        openDevicePort(a_poParent, oDevice.m_oPort, &oPorts, &iResult);
        if (iResult == E_RESULT_OK)
        {
            // This start value equals the listener's own end of the countdown. Both "in %2
            // seconds" texts are therefore skipped and the interval before the first "KILL" begins
            // at once.
            listenForBootloader(a_poParent, a_oDeviceName, oPorts, E_LISTEN_COUNTDOWN,
                                static_cast<quint32>(m_iResetDelay) + static_cast<quint32>(m_iTimeToWaitBeforePexo),
                                &iResult);
        }
    }
    else if (iResult == E_RESULT_OK)
    {
        commandRunningDevice(a_poParent, a_oDeviceName, oDevice, &oPorts, &iResult);
    }

    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(Qt::ArrowCursor);
    }
    // Done on every path, because commandRunningDevice leaves the link up when it returns early,
    // for example after a refused access check.
    NDeviceConnection::CDeviceConnectionThread::instance().doPortLinkDisconnection();
    for (QSerialPort* poPort : oPorts)
    {
        // The port that greeted stays open for the later steps. If three ports were opened and the
        // second one greeted, the first and third are closed and deleted; if none greeted, all
        // three are.
        if (poPort == m_poSerialPort)
        {
            continue;
        }
        if (poPort->isOpen())
        {
            poPort->close();
        }
        delete poPort;
    }
    // These two codes go out unchanged, so a Cancel seen in the very poll that completed the
    // greeting is still reported as canceled.
    if (iResult == E_RESULT_CANCELED || iResult == E_RESULT_ERROR_SHOWN)
    {
        return iResult;
    }
    // Otherwise the port alone decides. A failed port link, for instance, left it null and gives
    // E_RESULT_FAILED.
    return m_poSerialPort != nullptr ? E_RESULT_OK : E_RESULT_FAILED;
}

// Needs *a_piResult to be E_RESULT_OK on entry and reports through it. The order is fixed: link
// up, access check, command, link down, then the same port opened for the handshake. An early
// return leaves the link to connectBootloader to drop.
void CDownloadHandler::commandRunningDevice(QWidget* a_poParent, const QString& a_oDeviceName,
                                            const TDeviceInfo& a_roDevice, QList<QSerialPort*>* a_poPorts,
                                            int* a_piResult)
{
    const CDeviceID& roId = a_roDevice.m_oDeviceID;
    const NIgxt::CDeviceID oVariant(roId.getFamily(), roId.getNumber(), roId.getManufacturer(),
                                    a_roDevice.m_ui32ExtendedDeviceID, true);

    // On success m_iPortLinkState is 1, which the wait for the release further down starts from.
    connectPortLink(a_poParent, a_oDeviceName, a_roDevice.m_oPort, a_piResult, &m_iPortLinkState);
    if (*a_piResult != E_RESULT_OK)
    {
        return;
    }

    // The rule is found by family, number and manufacturer; the extended ID goes only into
    // oVariant.
    const TBootloaderCommandCheck pfCheck =
        findBootloaderCommandCheck(roId.getFamily(), roId.getNumber(), roId.getManufacturer());
    if (pfCheck == nullptr)
    {
        // Every known family has a rule for the command; a device of none
        // cannot be checked, so it is not commanded, and the user is told.
        QMessageBox::critical(
            a_poParent, CDownloadHandlerIf::tr("Error"),
            CDownloadHandlerIf::tr("No access rules are known for %1: it cannot be switched to its bootloader.").arg(a_oDeviceName),
            QMessageBox::Ok, QMessageBox::NoButton);
        *a_piResult = E_RESULT_ERROR_SHOWN;
        return;
    }
    NAccessHandler::CAccessHandler::instance()->setDeviceId(oVariant);
    std::unique_ptr<NAccessCtrl::CAccessCtrlInfoBase> poInfo(
        NAccessHandler::CAccessHandlerFactory::instance()->createAccessCtrlInfo(a_poParent, oVariant));
    // A refusal shows no box here, and E_RESULT_ERROR_SHOWN keeps the caller from adding its own.
    const bool bAllowed = pfCheck(poInfo.get());
    poInfo.reset();
    if (!bAllowed)
    {
        *a_piResult = E_RESULT_ERROR_SHOWN;
        return;
    }

    // The device is told the same reset delay and wait that listenForBootloader counts down, so
    // both sides must go on using these members. Changing one only here would make the displayed
    // seconds wrong.
    const quint32 aui32Command[5] = {NDataHandler::NIGX3::E_EXTCMD_BOOTLOADER, 1, static_cast<quint32>(m_iResetDelay),
                                     static_cast<quint32>(m_iTimeToWaitForPexo),
                                     static_cast<quint32>(m_iTimeToWaitBeforePexo)};
    CVariant oCommand;
    oCommand.setUI32Array(aui32Command, 5);
    NDataHandler::CDataHandler* poChannel = NDataHandler::CDataHandler::instance();
    // The first status exchange only settles the channel; its outcome does
    // not matter.
    poChannel->checkStatus();
    if (!poChannel->sendWriteFrame(NDataHandler::NIGX3::E_TAG_BOOTLOADER_COMMAND, oCommand))
    {
        QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"), CDownloadHandlerIf::tr("Error sending command %1.").arg(aui32Command[0]),
                              QMessageBox::Ok, QMessageBox::NoButton);
        *a_piResult = E_RESULT_ERROR_SHOWN;
        return;
    }
    // A device that resets is silent now.
    if (poChannel->checkStatus())
    {
        // An answer at this point means the device is still running and did not reset, so waiting
        // for its boot program would be pointless.
        QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"),
                              CDownloadHandlerIf::tr("Probably, device is in wrong state. Put device to manual and try again!"),
                              QMessageBox::Ok, QMessageBox::NoButton);
        *a_piResult = E_RESULT_ERROR_SHOWN;
        return;
    }

    // The link holds the serial port that openDevicePort needs next, so it has to be released
    // first.
    NDeviceConnection::CDeviceConnectionThread::instance().doPortLinkDisconnection();
    {
        QProgressDialog oProgress(a_poParent);
        oProgress.setWindowTitle(CDownloadHandlerIf::tr("Wait..."));
        oProgress.setLabelText(CDownloadHandlerIf::tr("Disconnecting device"));
        oProgress.setMinimumDuration(2000);
        oProgress.setWindowModality(Qt::ApplicationModal);
        oProgress.setRange(0, 0);
        if (a_poParent != nullptr)
        {
            a_poParent->setCursor(Qt::WaitCursor);
        }
        // The release notice normally came before the request returned.
        while (*a_piResult == E_RESULT_OK && m_iPortLinkState == 1)
        {
            // The slot that changes m_iPortLinkState runs from here, as does the Cancel button.
            // Without it the loop would not end.
            QCoreApplication::processEvents();
            if (oProgress.wasCanceled())
            {
                *a_piResult = E_RESULT_CANCELED;
            }
            NUtilities::sleep(25);
        }
        oProgress.close();
        if (a_poParent != nullptr)
        {
            a_poParent->setCursor(Qt::ArrowCursor);
        }
    }
    if (*a_piResult != E_RESULT_OK)
    {
        return;
    }
    openDevicePort(a_poParent, a_roDevice.m_oPort, a_poPorts, a_piResult);
    if (*a_piResult == E_RESULT_OK)
    {
        // Starting at 0 shows the full countdown, since the device has only just been told to
        // reset.
        listenForBootloader(a_poParent, a_oDeviceName, *a_poPorts, E_LISTEN_COUNTDOWN, 0, a_piResult);
    }
}

} // namespace NDownloadHandler
