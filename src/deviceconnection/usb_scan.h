#ifndef QFT_DEVICECONNECTION_USB_SCAN_H
#define QFT_DEVICECONNECTION_USB_SCAN_H

#include <list>
#include <memory>

#include "usb/dfu/dfu_device.h"
#include "usb/interfaces/usb_interface_fab.h"
#include "usb/usb_filter.h"

namespace NDeviceConnection
{

// One USB bus scan of the connection thread through the real libusb host:
// the standard interface factory (key {0, 0}) as default and the DFU
// factory, string descriptors in language 0x0407. Everything it holds lives
// for one listing or identification only.
class CUsbScan
{
public:
    CUsbScan();
    CUsbScan(const CUsbScan&) = delete;
    CUsbScan& operator=(const CUsbScan&) = delete;
    ~CUsbScan();

    // The filter to set up before scan().
    qx_usb::UsbFilter& filter() { return m_oFilter; }

    // Scans the bus and collects the DFU devices among the matches; their
    // number (0 when the USB layer cannot be opened or nothing matches).
    int scan();

    std::list<qx_usb::dfu::DfuDevice>& dfuDevices() { return m_oDfuDevices; }

private:
    // Declared first so that it outlives the filter's host and devices.
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> m_poFabSet;
    qx_usb::UsbFilter m_oFilter;
    std::list<qx_usb::dfu::DfuDevice> m_oDfuDevices;
};

} // namespace NDeviceConnection

#endif
