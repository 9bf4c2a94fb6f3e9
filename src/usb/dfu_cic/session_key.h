#ifndef QFT_USB_DFU_CIC_SESSION_KEY_H
#define QFT_USB_DFU_CIC_SESSION_KEY_H

#include <string>

namespace qx_usb
{
namespace dfu_cic
{

// The text the boot program expects before it opens a bootloader session:
// exactly CicSessionKeyLength (10) printable ASCII characters, sent without
// a terminator. It is a setting ("DfuSessionKey" in the program's settings
// store) so that it can change without a new build; a missing or malformed
// setting gives the built-in default. The key is never traced or shown.
std::string sessionKey();

// The built-in default value.
const std::string& defaultSessionKey();

// The settings key under which sessionKey looks.
const char* sessionKeySettingName();

} // namespace dfu_cic
} // namespace qx_usb

#endif
