// USB DFU identification of the connection thread: a device in DFU mode is
// asked for its header through the boot program's vendor registers.

#include "deviceconnection/device_connection_thread.h"

#include <QDebug>

#include "deviceconnection/usb_scan.h"
#include "usb/descriptors/usb_filter_element.h"
#include "usb/dfu_cic/vendor_id.h"
#include "usb/interfaces/usb_filter_element_usb_device.h"

namespace NDeviceConnection
{

namespace
{

using qx_usb::descriptors::UsbFilterElement;
using qx_usb::descriptors::UsbFilterElementList;

// The vendor's devices that offer the DFU boot program.
constexpr quint16 DFU_PRODUCT_IDS[] = {1, 3};
// In USB terms this is the application-specific class; only together with subclass 0x01 does it
// mark a DFU interface.
constexpr quint8 DFU_INTERFACE_CLASS = 0xFE;
constexpr quint8 DFU_INTERFACE_SUBCLASS = 0x01;
constexpr quint8 DFU_STATE_ERROR = 10;

// Takes over the raw pointers: each element must come fresh from new and be passed once, because
// the shared pointer made here deletes it with the last reference.
QSharedPointer<UsbFilterElementList> group(std::initializer_list<UsbFilterElement*> a_elements)
{
    QSharedPointer<UsbFilterElementList> poGroup(new UsbFilterElementList);
    for (UsbFilterElement* poElement : a_elements)
        poGroup->elements.push_back(QSharedPointer<UsbFilterElement>(poElement));
    return poGroup;
}

} // namespace

// Returns 0 once the header is read, a negative value otherwise. The device info is written only
// after that read, so a failure leaves it as the caller passed it. The port and the USB fields are
// left to checkDfuDevice.
int CDeviceConnectionThread::identifyDfuDevice(TDeviceInfo& a_roDeviceInfo, qx_usb::dfu::DfuDevice& a_roDevice)
{
    const int iStatus = a_roDevice.getCicStatus();
    if (iStatus < 0)
        return iStatus;
    // DFU defines dfuERROR as a state the device stays in until the host clears it, so it has to
    // be left before the header is requested.
    if (a_roDevice.status.bState == DFU_STATE_ERROR)
    {
        qDebug() << "CDeviceConnectionThread::identifyDfuDevice( void ) dfuERROR, status" << a_roDevice.status.bStatus;
        (void)a_roDevice.clearErrorState();
        // The state decides whether clearing worked, not the result of the call; a device still in
        // dfuERROR is given up.
        if (a_roDevice.status.bState == DFU_STATE_ERROR)
            return -1;
    }
    const int iHeader = a_roDevice.readFirmwareHeader();
    if (iHeader < 0)
        return iHeader;

    const NFirmware::CHeader& roHeader = a_roDevice.firmwareHeader;
    a_roDeviceInfo.m_ui32MagicNumber = roHeader.getMagicNumber();
    a_roDeviceInfo.m_oDeviceID = CDeviceID(roHeader.getDeviceID().getFamily(), roHeader.getDeviceID().getNumber(),
                                           roHeader.getDeviceID().getManufacturer());
    a_roDeviceInfo.m_oHardwareVersion = roHeader.getHardwareVersionNumber();
    a_roDeviceInfo.m_oBootloaderVersion = roHeader.getSoftwareVersionNumber();
    a_roDeviceInfo.m_oFirmwareVersion = NFirmware::CVersion();
    a_roDeviceInfo.m_ui32ExtendedDeviceID = 0;
    qDebug() << "CDeviceConnectionThread::identifyDfuDevice( void ) device id" << a_roDeviceInfo.m_oDeviceID.getFamily()
             << a_roDeviceInfo.m_oDeviceID.getNumber() << a_roDeviceInfo.m_oDeviceID.getManufacturer();
    return 0;
}

// Returns 0 after appending one entry to m_oDeviceList, or 1 with the list unchanged when no
// device matches or the identification fails.
quint32 CDeviceConnectionThread::checkDfuDevice(const QString& a_roPort)
{
    // For example, "DFU_12" leaves "12" and gives address 12.
    QString oNumber = a_roPort;
    oNumber.remove(QStringLiteral("DFU_"));
    // A name without a number gives 0, an address no device has.
    const quint8 ui8Address = static_cast<quint8>(oNumber.toInt(nullptr, 10) & 0xFF);
    const quint16 ui16VendorId = qx_usb::dfu_cic::vendorId();

    CUsbScan oScan;
    qx_usb::UsbFilter& roFilter = oScan.filter();
    roFilter.deviceGroups.push_back(
        group({new qx_usb::interfaces::UsbFilterElementUsbDeviceT<qx_usb::interfaces::getUsbDeviceAddress>(
            ui8Address)}));
    for (quint16 ui16ProductId : DFU_PRODUCT_IDS)
    {
        // A device has one product id, so each accepted id gets a group of its own, paired with
        // the same vendor id: two groups for 1 and 3.
        roFilter.deviceDescriptorGroups.push_back(
            group({new qx_usb::descriptors::UsbFilterElementDeviceDescrT<qx_usb::descriptors::getVendorId>(ui16VendorId),
                   new qx_usb::descriptors::UsbFilterElementDeviceDescrT<qx_usb::descriptors::getProductId>(
                       ui16ProductId)}));
    }
    roFilter.interfaceGroups.push_back(group(
        {new qx_usb::descriptors::UsbFilterElementInterfaceDescrT<qx_usb::descriptors::getInterfaceClass>(
             DFU_INTERFACE_CLASS),
         new qx_usb::descriptors::UsbFilterElementInterfaceDescrT<qx_usb::descriptors::getInterfaceSubClass>(
             DFU_INTERFACE_SUBCLASS)}));

    // The count is only logged; whether there is a device to ask is decided by the list below.
    const int iFound = oScan.scan();
    qDebug() << "CDeviceConnectionThread::checkDfuDevice( void ) DFU devices found for" << a_roPort << ":" << iFound;
    if (oScan.dfuDevices().empty())
        return 1;

    // This refers into oScan's list, so oScan has to outlive every use of it, up to the close at
    // the end.
    qx_usb::dfu::DfuDevice& roDevice = oScan.dfuDevices().front();
    qDebug() << "CDeviceConnectionThread::checkDfuDevice( void ) asking vendor id"
             << roDevice.device->deviceDescriptor.idVendor << "product id"
             << roDevice.device->deviceDescriptor.idProduct;
    TDeviceInfo oDeviceInfo;
    if (identifyDfuDevice(oDeviceInfo, roDevice) != 0)
    {
        (void)roDevice.close();
        return 1;
    }
    // The download handler finds the device again by this address; a
    // failure here only costs it that.
    (void)roDevice.setDeviceAddress(ui8Address);

    oDeviceInfo.m_ui8UsbDeviceAddress = ui8Address;
    oDeviceInfo.m_ui16UsbProductID = roDevice.device->deviceDescriptor.idProduct;
    // The name is rebuilt from the parsed number, so "DFU_05" is listed as "DFU_5".
    oDeviceInfo.m_oPort = QStringLiteral("DFU_%1").arg(ui8Address);
    m_oDeviceList.append(oDeviceInfo);
    (void)roDevice.close();
    return 0;
}

} // namespace NDeviceConnection
