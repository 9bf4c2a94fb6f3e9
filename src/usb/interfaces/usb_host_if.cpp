/*
 * Restarts the USB library, lists the bus through a new controller and offers each device that
 * could be read to the filter.
 */
#include "usb/interfaces/usb_host_if.h"

#include "usb/interfaces/usb_device_if.h"
#include "usb/usb_error.h"
#include "usb/usb_filter.h"

#include <QSharedPointer>

namespace qx_usb
{
namespace interfaces
{

int UsbHostIf::scan(qx_usb::UsbFilter& a_filter, uint16_t a_languageId)
{
    // Goes before close, as the old controller may still rely on the library state that close
    // ends.
    controller.reset();

    int result = close();
    if (result != 0)
    {
        return result;
    }
    result = open(a_filter);
    if (result != 0)
    {
        return result;
    }

    controller.reset(createHostController());
    if (!controller)
    {
        return UsbErrorInvalidParam;
    }
    // A failure here does not stop the loop; it is returned once the listed devices have been
    // handled.
    result = controller->refresh();

    for (uint16_t index = 0; index < controller->deviceCount(); ++index)
    {
        QSharedPointer<UsbDeviceIf> device(controller->createDevice(index));
        if (device.isNull())
        {
            continue;
        }
        // Has to be set before read, which passes it on to the configurations.
        device->languageId = a_languageId;
        if (device->read() == 0)
        {
            a_filter.addIfMatching(device);
        }
    }
    return result;
}

} // namespace interfaces
} // namespace qx_usb
