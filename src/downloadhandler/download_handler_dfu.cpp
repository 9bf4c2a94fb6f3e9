// The USB flash job: construction, bringing the device into its DFU boot
// program (connectBootloader), the port-link notices and the small steps.
#include "downloadhandler/download_handler_dfu.h"

#include "deviceconnection/device_connection_thread.h"
#include "firmware/device_variant.h"
#include "firmware/magic_numbers.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu_cic/vendor_id.h"
#include "utilities/os_wrapper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMessageBox>
#include <QProgressDialog>
#include <QWidget>

namespace NDownloadHandler
{

namespace
{

// The interface protocol findDfuDevice has to match: a device in DFU mode reports 2, one still
// running its firmware reports 1 and is passed over.
constexpr quint8 DFU_PROTOCOL_DFU_MODE = 2;
// Length of one countdown step in countDownResetDelay, and so also the longest sleep before a
// Cancel is noticed.
constexpr int COUNTDOWN_STEP_MS = 50;

using qx_usb::descriptors::UsbFilterElement;
using qx_usb::descriptors::UsbFilterElementDeviceDescrT;
using qx_usb::descriptors::UsbFilterElementList;

// Builds one filter group that pairs a vendor test with a product test. The shared pointers take
// ownership of the raw objects at once, so the caller has nothing to delete.
QSharedPointer<UsbFilterElementList> vendorProductGroup(quint16 a_ui16VendorId, quint16 a_ui16ProductId)
{
    return QSharedPointer<UsbFilterElementList>(new UsbFilterElementList{
        QSharedPointer<UsbFilterElement>(
            new UsbFilterElementDeviceDescrT<qx_usb::descriptors::getVendorId>(a_ui16VendorId)),
        QSharedPointer<UsbFilterElement>(
            new UsbFilterElementDeviceDescrT<qx_usb::descriptors::getProductId>(a_ui16ProductId))});
}

} // namespace

CDownloadHandlerDfu::CDownloadHandlerDfu(int a_iResetDelay, int a_iTimeToWaitForPexo, int a_iTimeToWaitBeforePexo)
    : m_ui32UpgraderType(0), m_iPortLinkState(0), m_iResetDelay(a_iResetDelay),
      m_iTimeToWaitForPexo(a_iTimeToWaitForPexo), m_iTimeToWaitBeforePexo(a_iTimeToWaitBeforePexo),
      m_poDfuDevice(nullptr)
{
    // The vendor id is read from the settings each time a handler is made;
    // the handler keeps it only inside its filter.
    const quint16 ui16VendorId = qx_usb::dfu_cic::vendorId();
    // One group per product id, so that a device matches with this vendor and product 1, 2 or 3.
    for (const quint16 ui16ProductId : {quint16(1), quint16(2), quint16(3)})
    {
        m_oUsbFilter.deviceDescriptorGroups.push_back(vendorProductGroup(ui16VendorId, ui16ProductId));
    }

    // Passing this as the receiver lets Qt drop both connections when the handler is destroyed. A
    // notice emitted from another thread is queued and reaches its slot only while the handler's
    // thread processes events.
    NDeviceConnection::CDeviceConnectionThread* poThread = &NDeviceConnection::CDeviceConnectionThread::instance();
    connect(poThread, &NDeviceConnection::CDeviceConnectionThread::portLinkConnectionReady, this,
            &CDownloadHandlerDfu::onPortLinkConnectionReady);
    connect(poThread, &NDeviceConnection::CDeviceConnectionThread::portLinkDisconnectionReady, this,
            &CDownloadHandlerDfu::onPortLinkDisconnectionReady);
}

// The release cannot be left to the implicit member destruction: members go in reverse order of
// declaration, and m_poUsbFabSet is declared last, so the factory set would vanish while the host
// and the devices still point at it.
CDownloadHandlerDfu::~CDownloadHandlerDfu()
{
    // The DFU devices share the filter's device objects, and all of them
    // point at the factory set: devices first, then the host, then the set.
    m_poDfuDevice = nullptr;
    m_oDfuDeviceList.clear();
    m_oUsbFilter.devicesFound.clear();
    m_oUsbFilter.host.reset();
}

// Reaches the boot program by one of two roads, findDfuDevice for a device already in DFU mode or
// commandRunningDevice for one on a serial port. Both leave the device in m_poDfuDevice, and the
// shared part then opens the session, checks the upgrader type and cleans up.
int CDownloadHandlerDfu::connectBootloader(QWidget* a_poParent, QString a_oDeviceName, TPortList a_oPortList,
                                           TDeviceList a_oDeviceList)
{
    Q_UNUSED(a_oPortList);
    qDebug() << "CDownloadHandlerDfu::connectBootloader(.. ) start";
    // Forgets the device of an earlier attempt, so that a non-null pointer further down means that
    // this call found one.
    m_poDfuDevice = nullptr;
    m_oDeviceInfo = TDeviceInfo();
    TDeviceInfo oDevice;
    int iResult = E_RESULT_OK;
    bool bRoadA = false;

    if (a_oDeviceList.isEmpty())
    {
        const int iAnswer = QMessageBox::information(
            a_poParent, CDownloadHandlerIf::tr("Request"),
            CDownloadHandlerIf::tr(
                "Please, click OK if only one ZOV device is connected via USB and you are ready to restart it (it's "
                "power supply has been switched off and on)"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
        if (iAnswer != QMessageBox::Ok)
        {
            // Nothing on USB has been touched yet.
            return E_RESULT_CANCELED;
        }
        // The "_SCAN" ending makes findDfuDevice search until a device appears or the user
        // cancels, although only one pass is asked for below.
        oDevice.m_oPort = QStringLiteral("DFU_SCAN");
        bRoadA = true;
    }
    else
    {
        int iIndex = 0;
        iResult = selectDevice(a_poParent, a_oDeviceList, &iIndex);
        if (iResult != E_RESULT_OK)
        {
            return iResult;
        }
        // The index is checked before at(), which requires one inside the list.
        if (iIndex < 0 || iIndex >= a_oDeviceList.size())
        {
            return E_RESULT_FAILED;
        }
        oDevice = a_oDeviceList.at(iIndex);
        bRoadA = oDevice.m_oPort.startsWith(QLatin1String("DFU_"));
    }

    if (bRoadA)
    {
        // iResult doubles as the search's stop flag. A plain miss returns -1 and leaves it 0, so
        // it becomes E_RESULT_FAILED below; a Cancel has already made it 2.
        const int iFound =
            findDfuDevice(a_poParent, oDevice, DFU_PROTOCOL_DFU_MODE, a_oDeviceName, &iResult, E_ADDRESS_BUS, 1, 0);
        // A Cancel leaves 2 in the result: the user's choice, not a port
        // that could not be opened, so it stays 2 and the caller blames
        // nothing.
        if (iFound != 0 && iResult != E_RESULT_CANCELED)
        {
            iResult = E_RESULT_FAILED;
        }
    }
    else
    {
        iResult = commandRunningDevice(a_poParent, a_oDeviceName, oDevice);
    }

    if (iResult == E_RESULT_OK && m_poDfuDevice != nullptr)
    {
        // The order matters: the state is looked at only after openSession returned 0. Any state
        // but dfuIDLE counts as a failure, even with the session open.
        if (m_poDfuDevice->openSession() != 0 || m_poDfuDevice->status.bState != qx_usb::dfu::dfuIDLE)
        {
            QMessageBox::critical(
                a_poParent, CDownloadHandlerIf::tr("Error"),
                CDownloadHandlerIf::tr("Activating Download session failed! Probably, device is in wrong state."),
                QMessageBox::Ok);
            iResult = E_RESULT_FAILED;
        }
        // Read even after a refused session, so that the magic tells what
        // answered.
        m_ui32UpgraderType = static_cast<quint32>(m_poDfuDevice->getUpgraderType());
        qDebug() << "CDownloadHandlerDfu::connectBootloader(.. ) upgrader type" << Qt::hex << m_ui32UpgraderType;
        // This check runs after a refused session too, so the user may get both boxes. A matching
        // type does not undo the earlier failure.
        if (m_ui32UpgraderType != NFirmware::MAGIC_QXBL)
        {
            QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"),
                                  CDownloadHandlerIf::tr("Bootloader supports unknown upgrader type!") +
                                      QLatin1Char('\n') + CDownloadHandlerIf::tr("Probably, PEXO version is too old!"),
                                  QMessageBox::Ok);
            iResult = E_RESULT_FAILED;
        }
    }

    // The device search leaves the wait cursor on the parent, so it is restored before any of the
    // returns below.
    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(Qt::ArrowCursor);
    }
    // Repeats the disconnection for the serial road on purpose: commandRunningDevice returns
    // before its own one when connectPortLink fails.
    NDeviceConnection::CDeviceConnectionThread::instance().doPortLinkDisconnection();
    qDebug() << "CDownloadHandlerDfu::connectBootloader(.. ) end" << iResult;
    // These two results must be returned before the null check below, which would turn a canceled
    // search without a device into E_RESULT_FAILED.
    if (iResult == E_RESULT_CANCELED || iResult == E_RESULT_ERROR_SHOWN)
    {
        if (m_poDfuDevice != nullptr)
        {
            (void)m_poDfuDevice->close();
        }
        return iResult;
    }
    if (m_poDfuDevice == nullptr)
    {
        return E_RESULT_FAILED;
    }
    // Only a failure closes the device; after a success the session stays open for the transfer
    // steps that follow.
    if (iResult != E_RESULT_OK)
    {
        (void)m_poDfuDevice->close();
    }
    return iResult;
}

// Runs in a fixed order: link up, command sent, link down, reset delay waited out, then the detach
// into DFU mode. The first step that fails or is canceled ends it with its own result.
int CDownloadHandlerDfu::commandRunningDevice(QWidget* a_poParent, const QString& a_oDeviceName,
                                              const TDeviceInfo& a_roDevice)
{
    const CDeviceID& roId = a_roDevice.m_oDeviceID;
    // Adds the extended id to the listed one, as sendResetCommand picks the access rule by the
    // device id it is given.
    const NIgxt::CDeviceID oVariant(roId.getFamily(), roId.getNumber(), roId.getManufacturer(),
                                    a_roDevice.m_ui32ExtendedDeviceID, true);

    int iResult = E_RESULT_OK;
    // Hands over the address of the same member that the two port-link slots set to 1 and 0.
    connectPortLink(a_poParent, a_oDeviceName, a_roDevice.m_oPort, &iResult, &m_iPortLinkState);
    if (iResult != E_RESULT_OK)
    {
        return iResult;
    }

    quint32 ui32Tag = 0;
    iResult = sendResetCommand(a_poParent, &ui32Tag, oVariant);
    qDebug() << "CDownloadHandlerDfu::connectBootloader(.. ) bootloader command to tag" << Qt::hex << ui32Tag << Qt::dec
             << "result" << iResult;
    // The device leaves the serial link now; the link is dropped whatever
    // the command's outcome.
    NDeviceConnection::CDeviceConnectionThread::instance().doPortLinkDisconnection();
    // A refused or unsent command means the device will not restart, so neither the countdown nor
    // activateDfuMode may follow.
    if (iResult != E_RESULT_OK)
    {
        return iResult;
    }

    // With a delay of 0 there is nothing to count down and no dialog appears.
    if (m_iResetDelay != 0)
    {
        iResult = countDownResetDelay(a_poParent, a_oDeviceName);
        if (iResult != E_RESULT_OK)
        {
            return iResult;
        }
    }
    return activateDfuMode(a_poParent, a_roDevice);
}

int CDownloadHandlerDfu::countDownResetDelay(QWidget* a_poParent, const QString& a_oDeviceName)
{
    int iResult = E_RESULT_OK;
    QProgressDialog oProgress(a_poParent);
    oProgress.setWindowTitle(CDownloadHandlerIf::tr("Wait..."));
    oProgress.setMinimumDuration(0);
    oProgress.setWindowModality(Qt::ApplicationModal);
    // Minimum and maximum both 0 give a busy bar without a percentage; the remaining time stands
    // only in the label.
    oProgress.setRange(0, 0);
    oProgress.setValue(0);
    // Unsigned: a negative delay counts as a very long one, as the device
    // reads it from the command.
    const quint32 ui32Delay = static_cast<quint32>(m_iResetDelay);
    // Whole steps are counted, so the wait is rounded up: a delay of 120 ms takes three steps, at
    // 0, 50 and 100, and sleeps 150 ms.
    for (quint32 ui32Elapsed = 0; iResult == E_RESULT_OK && ui32Elapsed < ui32Delay;)
    {
        // The division cuts off: with 2000 ms the first label says 2, the next one (1950 left)
        // says 1, and the last second shows 0.
        oProgress.setLabelText(CDownloadHandlerIf::tr("Resetting %1 in %2 seconds")
                                   .arg(a_oDeviceName)
                                   .arg((ui32Delay - ui32Elapsed) / 1000));
        ui32Elapsed += COUNTDOWN_STEP_MS;
        NUtilities::sleep(COUNTDOWN_STEP_MS);
        // Without this the label would not repaint and a click on Cancel would never reach the
        // dialog.
        QCoreApplication::processEvents();
        if (oProgress.wasCanceled())
        {
            // Ends only the waiting here. The command is already with the device, but it will not
            // be detached into DFU mode.
            iResult = E_RESULT_CANCELED;
        }
    }
    return iResult;
}

// Returns what connectBootloader stored and sends no request to the device.
quint32 CDownloadHandlerDfu::getBootloaderMagic()
{
    return m_ui32UpgraderType;
}

int CDownloadHandlerDfu::exchangeTransferInfo(QWidget* a_poParent)
{
    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(Qt::ArrowCursor);
    }
    if (m_poDfuDevice == nullptr)
    {
        return E_RESULT_FAILED;
    }
    // The block size is the device's transfer size; without one no block
    // count can be made.
    const quint16 ui16TransferSize = m_poDfuDevice->getTransferSize();
    qDebug() << "CDownloadHandlerDfu::exchangeTransferInfo(.. ) transfer size" << ui16TransferSize;
    // sendData divides by this size: 5000 bytes in blocks of 2048 make (5000 + 2047) / 2048 = 3
    // blocks, and 0 would have no result.
    return ui16TransferSize == 0 ? E_RESULT_FAILED : E_RESULT_OK;
}

void CDownloadHandlerDfu::disconnectBootloader(QWidget* a_poParent)
{
    Q_UNUSED(a_poParent);
    qDebug() << "CDownloadHandlerDfu::disconnectBootloader(.. ) start";
    qDebug() << "CDownloadHandlerDfu::disconnectBootloader(.. ) end";
}

// The port name is ignored because the state is a single flag for the one link, not a record per
// port.
void CDownloadHandlerDfu::onPortLinkConnectionReady(QString a_oPort)
{
    Q_UNUSED(a_oPort);
    m_iPortLinkState = 1;
}

void CDownloadHandlerDfu::onPortLinkDisconnectionReady()
{
    m_iPortLinkState = 0;
}

} // namespace NDownloadHandler
