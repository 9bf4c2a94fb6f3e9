#include "deviceconnection/usb_scan.h"

#include "usb/dfu/find_dfu_devices.h"
#include "usb/libusb/libusb_host.h"
#include "usb/libusb/usb_interface_fab_dfu.h"
#include "usb/libusb/usb_interface_fab_std.h"

namespace NDeviceConnection
{

namespace
{

constexpr uint16_t SCAN_LANGUAGE_ID = 0x0407;

} // namespace

CUsbScan::CUsbScan()
    : m_poFabSet(new qx_usb::interfaces::UsbInterfaceFabSet(QSharedPointer<qx_usb::interfaces::UsbInterfaceIfFab>(
          new qx_usb::libusb::UsbInteraceFabStd(qx_usb::interfaces::UsbInterfaceClassKey(0, 0)))))
{
    m_poFabSet->add(QSharedPointer<qx_usb::interfaces::UsbInterfaceIfFab>(new qx_usb::libusb::UsbInteraceFabDfu()));
}

CUsbScan::~CUsbScan()
{
    // The DFU devices share the filter's device objects; both go before the
    // host, which the filter deletes last.
    m_oDfuDevices.clear();
    m_oFilter.devicesFound.clear();
}

int CUsbScan::scan()
{
    m_oDfuDevices.clear();
    // A scan that fails (no USB layer) finds nothing; one that read only
    // some devices still offers those.
    (void)m_oFilter.scan(new qx_usb::libusb::LibUsbHost(m_poFabSet.get()), SCAN_LANGUAGE_ID);
    return qx_usb::dfu::findDfuDevices(m_oFilter, m_oDfuDevices);
}

} // namespace NDeviceConnection
