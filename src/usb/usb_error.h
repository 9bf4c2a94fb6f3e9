#ifndef QFT_USB_USB_ERROR_H
#define QFT_USB_USB_ERROR_H

namespace qx_usb
{

// Result codes of the USB library. They carry the values of libusb's error
// codes, so a back end passes libusb's results on unchanged and code above
// it can name them without including libusb (pinned to libusb's values in
// libusb/usb_error_values.cpp).
enum UsbError : int
{
    UsbSuccess = 0,
    UsbErrorIo = -1,
    UsbErrorInvalidParam = -2,
    UsbErrorAccess = -3,
    UsbErrorNoDevice = -4,
    UsbErrorNotFound = -5,
    UsbErrorBusy = -6,
    UsbErrorTimeout = -7,
    UsbErrorOverflow = -8,
    UsbErrorPipe = -9,
    UsbErrorInterrupted = -10,
    UsbErrorNoMem = -11,
    UsbErrorNotSupported = -12,
    UsbErrorOther = -99
};

} // namespace qx_usb

#endif
