// Finding the flashed device on USB, again and again: it leaves the bus and
// comes back under a new address at every restart, in run-time or DFU mode.
// Also the switch of a running device into DFU mode.
#include "downloadhandler/download_handler_dfu.h"

#include "downloadhandler/wait_dialog.h"
#include "platform/clock.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu/find_dfu_devices.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/usb_interface_fab_dfu.h"
#include "usb/libusb/usb_interface_fab_std.h"
#include "usb/request_budget.h"
#include "usb/usb_error.h"
#include "utilities/os_wrapper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QProgressDialog>
#include <QWidget>

#include <optional>

namespace NDownloadHandler
{

namespace
{

constexpr quint8 DFU_PROTOCOL_RUNTIME = 1;
constexpr quint8 DFU_PROTOCOL_DFU_MODE = 2;
constexpr quint16 SCAN_LANGUAGE_ID = 0x0407;
constexpr quint16 DFU_MODE_PAUSE_MS = 200;
// How long a device that left during the firmware check is looked for. A
// real restart takes the boot program's hand-over, the firmware's own start
// and the host's enumeration: the host waits for a new connection to be
// stable for at least 100 ms, and Linux's hub driver gives a bouncing one up
// to 2 s, before it resets, addresses and announces the device. 5 s, the time
// the boot program is given for its verdict, covers that on a loaded host;
// the wait ends at the first pass that sees the device.
constexpr std::uint64_t SIGHTING_WINDOW_MS = 5000;
// Short, so that a device that is back at once is not kept waiting.
constexpr quint32 SIGHTING_POLL_MS = 20;

std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> makeFabSet()
{
    using qx_usb::interfaces::UsbInterfaceIfFab;
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> poFabSet(
        new qx_usb::interfaces::UsbInterfaceFabSet(QSharedPointer<UsbInterfaceIfFab>(
            new qx_usb::libusb::UsbInteraceFabStd(qx_usb::interfaces::UsbInterfaceClassKey(0, 0)))));
    poFabSet->add(QSharedPointer<UsbInterfaceIfFab>(new qx_usb::libusb::UsbInteraceFabDfu()));
    return poFabSet;
}

bool isScanPort(const TDeviceInfo& a_roDeviceInfo)
{
    return a_roDeviceInfo.m_oPort.endsWith(QLatin1String("_SCAN"));
}

} // namespace

int CDownloadHandlerDfu::findDfuDevice(QWidget* a_poParent, const TDeviceInfo& a_roDeviceInfo,
                                       quint8 a_ui8InterfaceProtocol, const QString& a_oLabel, int* a_piStopFlag,
                                       int a_iAddressSource, quint16 a_ui16Passes, quint16 a_ui16PauseMs)
{
    return searchDevices(a_poParent, a_roDeviceInfo, a_ui8InterfaceProtocol, true, a_oLabel, a_piStopFlag,
                         a_iAddressSource, a_ui16Passes, a_ui16PauseMs) == E_SEARCH_FOUND
               ? 0
               : -1;
}

int CDownloadHandlerDfu::findDfuDeviceSimple(QWidget* a_poParent, const TDeviceInfo& a_roDeviceInfo,
                                             const QString& a_oLabel, int* a_piStopFlag, int a_iAddressSource,
                                             quint16 a_ui16Passes, quint16 a_ui16PauseMs)
{
    return searchDevices(a_poParent, a_roDeviceInfo, DFU_PROTOCOL_RUNTIME, false, a_oLabel, a_piStopFlag,
                         a_iAddressSource, a_ui16Passes, a_ui16PauseMs) == E_SEARCH_FOUND
               ? 0
               : -1;
}

CDownloadHandlerDfu::ESearchResult CDownloadHandlerDfu::searchDevices(
    QWidget* a_poParent, const TDeviceInfo& a_roDeviceInfo, quint8 a_ui8InterfaceProtocol, bool a_bCorrectState,
    const QString& a_oLabel, int* a_piStopFlag, int a_iAddressSource, quint16 a_ui16Passes, quint16 a_ui16PauseMs,
    EUnreadAddress a_eUnreadAddress)
{
    // The expected device may be m_oDeviceInfo itself, which every pass
    // resets.
    const TDeviceInfo oExpected = a_roDeviceInfo;
    const bool bScan = isScanPort(oExpected);

    QProgressDialog oProgress(a_poParent);
    showWaitDialog(oProgress, a_poParent, CDownloadHandlerIf::tr("Connecting to %1").arg(a_oLabel));

    // The passes bound how often a device is asked, not how long: asking a
    // device again must stay within the time the search has, its passes'
    // pauses, and one that does not answer may cost it one request time-out
    // more. A single time-out is passing trouble, like a single stall: the
    // device is asked again as long as that budget has time left.
    std::optional<qx_usb::RequestBudget> oBudget;
    if (a_eUnreadAddress == E_UNREAD_ASKED_AGAIN)
    {
        oBudget.emplace(std::uint64_t(a_ui16Passes) * a_ui16PauseMs);
    }

    quint16 ui16PassesLeft = a_ui16Passes;
    ESearchResult eResult = E_SEARCH_NOT_FOUND;
    for (;;)
    {
        eResult = searchPass(oExpected, a_ui8InterfaceProtocol, a_bCorrectState, a_iAddressSource, a_eUnreadAddress);
        if (eResult == E_SEARCH_FOUND)
        {
            oProgress.close();
            break;
        }
        QCoreApplication::processEvents();
        if (oProgress.wasCanceled())
        {
            *a_piStopFlag = E_RESULT_CANCELED;
        }
        if (eResult == E_SEARCH_ABORTED || ui16PassesLeft == 0 ||
            (eResult == E_SEARCH_UNDECIDED && oBudget && oBudget->isSpent()))
        {
            break;
        }
        NUtilities::sleep(a_ui16PauseMs);
        if ((!bScan && --ui16PassesLeft == 0) || *a_piStopFlag != 0)
        {
            break;
        }
    }
    // The search's passes or its budget are used up and the device never
    // told its address: that ends the search as an unreadable register
    // always has.
    return eResult == E_SEARCH_UNDECIDED ? E_SEARCH_ABORTED : eResult;
}

CDownloadHandlerDfu::ESearchResult CDownloadHandlerDfu::searchPass(const TDeviceInfo& a_roExpected,
                                                                   quint8 a_ui8InterfaceProtocol,
                                                                   bool a_bCorrectState, int a_iAddressSource,
                                                                   EUnreadAddress a_eUnreadAddress)
{
    m_poDfuDevice = nullptr;
    m_oDeviceInfo = TDeviceInfo();
    m_oDfuDeviceList.clear();
    m_oUsbFilter.devicesFound.clear();

    // A fresh host on fresh factories; the old host goes inside scan, so the
    // old factories may go only after it.
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> poFabSet = makeFabSet();
    (void)m_oUsbFilter.scan(new qx_usb::libusb::LibUsbHost(poFabSet.get()), SCAN_LANGUAGE_ID);
    m_poUsbFabSet.swap(poFabSet);
    qx_usb::dfu::findDfuDevices(m_oUsbFilter, m_oDfuDeviceList);

    const bool bScan = isScanPort(a_roExpected);
    bool bUndecided = false;
    for (qx_usb::dfu::DfuDevice& roDevice : m_oDfuDeviceList)
    {
        if (roDevice.getInterfaceProtocol() != a_ui8InterfaceProtocol)
        {
            continue;
        }
        int iAddress = 0;
        if (a_iAddressSource == E_ADDRESS_REGISTER)
        {
            if (a_bCorrectState && a_ui8InterfaceProtocol == DFU_PROTOCOL_DFU_MODE)
            {
                (void)roDevice.getFirmwareStatus();
                if (roDevice.status.bState != qx_usb::dfu::dfuIDLE)
                {
                    (void)roDevice.clearErrorState();
                    (void)roDevice.getFirmwareStatus();
                }
                iAddress = roDevice.getDeviceAddress();
                if (iAddress < 0)
                {
                    qDebug() << "CDownloadHandlerDfu::findDfuDevice(.. ) device address register not read" << iAddress;
                    if (a_eUnreadAddress == E_UNREAD_ABORTS)
                    {
                        return E_SEARCH_ABORTED;
                    }
                    // A device that restarts may still be listed by the scan
                    // that saw it go: it is not the one that stays. One that
                    // errs on its way out or just after it came back is
                    // asked again.
                    const bool bLeft = hasLeftTheBus(roDevice);
                    qDebug() << "CDownloadHandlerDfu::findDfuDevice(.. ) device"
                             << (bLeft ? "left the bus" : "asked again");
                    (void)roDevice.close();
                    bUndecided = bUndecided || !bLeft;
                    continue;
                }
            }
        }
        else if (a_iAddressSource == E_ADDRESS_BUS)
        {
            iAddress = roDevice.device->getBusAddress();
        }
        else
        {
            iAddress = roDevice.readDeviceAddressDescriptor();
        }

        if (roDevice.getInterfaceProtocol() != a_ui8InterfaceProtocol ||
            (iAddress != a_roExpected.m_ui8UsbDeviceAddress && !bScan))
        {
            (void)roDevice.close();
            continue;
        }

        m_poDfuDevice = &roDevice;
        m_oDeviceInfo = a_roExpected;
        if (bScan)
        {
            const quint8 ui8BusAddress = roDevice.device->getBusAddress();
            m_oDeviceInfo.m_ui8UsbDeviceAddress = ui8BusAddress;
            (void)roDevice.setDeviceAddress(ui8BusAddress);
            m_oDeviceInfo.m_oPort = QStringLiteral("DFU_%1").arg(ui8BusAddress);
        }
        qDebug() << "CDownloadHandlerDfu::findDfuDevice(.. ) found" << m_oDeviceInfo.m_oPort << "at bus address"
                 << roDevice.device->getBusAddress();
        return E_SEARCH_FOUND;
    }
    return bUndecided ? E_SEARCH_UNDECIDED : E_SEARCH_NOT_FOUND;
}

bool CDownloadHandlerDfu::hasLeftTheBus(qx_usb::dfu::DfuDevice& a_roDevice)
{
    // "No device" is final, also while the listing still holds the device:
    // the kernel lets go of it before the listing is updated. A leaving
    // device often answers with I/O errors or stalls before it says "no
    // device", and one that only errs for a moment says it never: a plain
    // status request tells those apart from a device that answers again,
    // and for the rest the host's listing tells. A request that timed out
    // said only that the device did not answer; asking once more would
    // cost another time-out to learn the same.
    const int iFailure = a_roDevice.lastCicRequestResult();
    if (iFailure == qx_usb::UsbErrorNoDevice)
    {
        return true;
    }
    if (iFailure != qx_usb::UsbErrorTimeout)
    {
        const int iStatus = a_roDevice.getCicStatus();
        if (iStatus >= 0)
        {
            return false;
        }
        if (iStatus == qx_usb::UsbErrorNoDevice)
        {
            return true;
        }
    }
    return !a_roDevice.device.isNull() && a_roDevice.device->isListedOnBus() == 0;
}

CDownloadHandlerDfu::ESighting CDownloadHandlerDfu::awaitSighting(QWidget* a_poParent, const TDeviceInfo& a_roDevice,
                                                                  int* a_piError)
{
    const TDeviceInfo oExpected = a_roDevice;
    QProgressDialog oProgress(a_poParent);
    showWaitDialog(oProgress, a_poParent, CDownloadHandlerIf::tr("Connecting to %1").arg(QString()));
    const std::uint64_t ui64End = NPlatform::tickMs() + SIGHTING_WINDOW_MS;
    // A device back hung costs the window one request time-out at most.
    const qx_usb::RequestBudget oBudget(SIGHTING_WINDOW_MS);
    for (;;)
    {
        // The pass of findDfuDeviceSimple, as the reconnect makes it first.
        if (searchPass(oExpected, DFU_PROTOCOL_RUNTIME, false, E_ADDRESS_DESCRIPTOR, E_UNREAD_ABORTS) ==
            E_SEARCH_FOUND)
        {
            oProgress.close();
            return E_SEEN_RUNNING;
        }
        // A boot program just back may err on its first requests: it is
        // asked again in the next pass, within the window.
        if (searchPass(oExpected, DFU_PROTOCOL_DFU_MODE, true, E_ADDRESS_REGISTER, E_UNREAD_ASKED_AGAIN) ==
            E_SEARCH_FOUND)
        {
            oProgress.close();
            return E_SEEN_IN_BOOT_PROGRAM;
        }
        QCoreApplication::processEvents();
        if (oProgress.wasCanceled())
        {
            *a_piError = E_RESULT_CANCELED;
            return E_NOT_SEEN;
        }
        if (NPlatform::tickMs() >= ui64End)
        {
            return E_NOT_SEEN;
        }
        NUtilities::sleep(SIGHTING_POLL_MS);
    }
}

int CDownloadHandlerDfu::activateDfuMode(QWidget* a_poParent, const TDeviceInfo& a_roDeviceInfo)
{
    // A Cancel in either search is the user's choice: no box that blames
    // the device, and 2 for the caller.
    int iResult = E_RESULT_OK;
    if (findDfuDeviceSimple(a_poParent, a_roDeviceInfo, QString(), &iResult, E_ADDRESS_BUS, 1, 0) != 0)
    {
        if (iResult == E_RESULT_CANCELED)
        {
            return E_RESULT_CANCELED;
        }
        QMessageBox::critical(
            a_poParent, CDownloadHandlerIf::tr("Error"),
            CDownloadHandlerIf::tr("No DFU device in runtime mode found! Probably, device is in wrong state."),
            QMessageBox::Ok);
        return E_RESULT_FAILED;
    }
    const int iDetach = m_poDfuDevice->detach();
    if (iDetach < 0)
    {
        QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"),
                              CDownloadHandlerIf::tr("Activating DFU mode for the device failed!"), QMessageBox::Ok);
        return E_RESULT_FAILED;
    }
    qDebug() << "CDownloadHandlerDfu::activateDfuMode(.. ) detach" << iDetach;

    const quint16 ui16Passes = static_cast<quint16>(
        (static_cast<quint32>(m_iTimeToWaitForPexo) + static_cast<quint32>(m_iTimeToWaitBeforePexo)) / 200);
    if (findDfuDevice(a_poParent, a_roDeviceInfo, DFU_PROTOCOL_DFU_MODE, QString(), &iResult, E_ADDRESS_REGISTER,
                      ui16Passes, DFU_MODE_PAUSE_MS) != 0)
    {
        if (iResult == E_RESULT_CANCELED)
        {
            return E_RESULT_CANCELED;
        }
        QMessageBox::critical(
            a_poParent, CDownloadHandlerIf::tr("Error"),
            CDownloadHandlerIf::tr("No DFU device in DFU mode found! Probably, device is in wrong state."),
            QMessageBox::Ok);
        return E_RESULT_FAILED;
    }
    return iResult;
}

} // namespace NDownloadHandler
