// UsbError carries libusb's own codes, so the back end passes libusb's
// results on unchanged; a libusb that renumbered one would fail here.
#include "usb/usb_error.h"

#include <libusb.h>

namespace qx_usb
{

namespace
{

// The two are different enumerations; compared as the numbers they are.
constexpr bool sameValue(UsbError a_ours, libusb_error a_libusb)
{
    return static_cast<int>(a_ours) == static_cast<int>(a_libusb);
}

} // namespace

static_assert(sameValue(UsbSuccess, LIBUSB_SUCCESS), "UsbSuccess");
static_assert(sameValue(UsbErrorIo, LIBUSB_ERROR_IO), "UsbErrorIo");
static_assert(sameValue(UsbErrorInvalidParam, LIBUSB_ERROR_INVALID_PARAM), "UsbErrorInvalidParam");
static_assert(sameValue(UsbErrorAccess, LIBUSB_ERROR_ACCESS), "UsbErrorAccess");
static_assert(sameValue(UsbErrorNoDevice, LIBUSB_ERROR_NO_DEVICE), "UsbErrorNoDevice");
static_assert(sameValue(UsbErrorNotFound, LIBUSB_ERROR_NOT_FOUND), "UsbErrorNotFound");
static_assert(sameValue(UsbErrorBusy, LIBUSB_ERROR_BUSY), "UsbErrorBusy");
static_assert(sameValue(UsbErrorTimeout, LIBUSB_ERROR_TIMEOUT), "UsbErrorTimeout");
static_assert(sameValue(UsbErrorOverflow, LIBUSB_ERROR_OVERFLOW), "UsbErrorOverflow");
static_assert(sameValue(UsbErrorPipe, LIBUSB_ERROR_PIPE), "UsbErrorPipe");
static_assert(sameValue(UsbErrorInterrupted, LIBUSB_ERROR_INTERRUPTED), "UsbErrorInterrupted");
static_assert(sameValue(UsbErrorNoMem, LIBUSB_ERROR_NO_MEM), "UsbErrorNoMem");
static_assert(sameValue(UsbErrorNotSupported, LIBUSB_ERROR_NOT_SUPPORTED), "UsbErrorNotSupported");
static_assert(sameValue(UsbErrorOther, LIBUSB_ERROR_OTHER), "UsbErrorOther");

} // namespace qx_usb
