// Port listing of the connection thread: the serial ports of the vendor's
// adapters, then the USB devices in DFU mode as "DFU_<bus address>".

#include "deviceconnection/device_connection_thread.h"

#include <QDebug>
#include <QSerialPortInfo>

#include "deviceconnection/usb_scan.h"
#include "usb/dfu_cic/vendor_id.h"

namespace NDeviceConnection
{

namespace
{

// The firmware DFU interface's protocol while the boot program runs.
constexpr quint8 DFU_PROTOCOL_DFU_MODE = 2;

} // namespace

void CDeviceConnectionThread::updatePortList(TPortList& devicesWithError)
{
    m_oPortListAvailable.clear();
    m_oPortListAvailable.append(m_oAutoDetect);

    const quint16 ui16VendorId = qx_usb::dfu_cic::vendorId();
    const QList<QSerialPortInfo> oPorts = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& roPort : oPorts)
    {
        // vendorIdentifier() is 0 for a port without one, which the vendor
        // setting never holds.
        const bool bAccepted =
            roPort.manufacturer() == QLatin1String("FTDI") || roPort.vendorIdentifier() == ui16VendorId;
        qDebug() << (bAccepted ? "CDeviceConnectionThread::updatePortList( void ) appending"
                               : "CDeviceConnectionThread::updatePortList( void ) discarding")
                 << roPort.systemLocation() << roPort.description() << roPort.manufacturer() << roPort.portName();
        if (bAccepted)
            m_oPortListAvailable.append(roPort.portName());
    }
    updatePortListDfu(devicesWithError);
}

void CDeviceConnectionThread::updatePortListDfu(TPortList& devicesWithError)
{
    // No filter elements: every device on the bus is read.
    CUsbScan oScan;
    const int iDfuDevices = oScan.scan();
    qDebug() << "CDeviceConnectionThread::updatePortListDfu( void ) devices scanned"
             << static_cast<int>(oScan.filter().devicesFound.size()) << "DFU devices" << iDfuDevices;

    for (qx_usb::dfu::DfuDevice& roDevice : oScan.dfuDevices())
    {
        const quint8 ui8Address = roDevice.device->getBusAddress();
        const QString oName = QStringLiteral("DFU_%1").arg(ui8Address);
        if (roDevice.getInterfaceProtocol() != DFU_PROTOCOL_DFU_MODE)
        {
            // The firmware runs: the address goes into its own-address
            // descriptor, and the device gets no pseudo port.
            const int iResult = roDevice.writeDeviceAddressDescriptor();
            if (iResult < 0)
                devicesWithError.append(QStringLiteral("%1: %2").arg(oName).arg(iResult));
            continue;
        }

        TDeviceInfo oDeviceInfo;
        const int iResult = identifyDfuDevice(oDeviceInfo, roDevice);
        if (iResult < 0)
        {
            devicesWithError.append(QStringLiteral("%1: %2").arg(oName).arg(iResult));
            continue;
        }
        if (roDevice.setDeviceAddress(ui8Address) < 0)
            devicesWithError.append(oName + QStringLiteral(": no device info"));
        else
            m_oPortListAvailable.append(oName);
        (void)roDevice.close();
    }
}

} // namespace NDeviceConnection
