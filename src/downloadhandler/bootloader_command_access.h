#pragma once

#include <QtGlobal>

namespace NAccessCtrl
{
class CAccessCtrlInfoBase;
}

namespace NDownloadHandler
{

// Asks a rule object whether the bootloader command may be sent, through the
// overload of the device family's own extended-command enumeration; it may
// make the user log in. True when the command may go out.
using TBootloaderCommandCheck = bool (*)(NAccessCtrl::CAccessCtrlInfoBase*);

// The check of the family group that holds the device, by the identity as
// listed (before any alias resolution); nullptr when no group holds it.
TBootloaderCommandCheck findBootloaderCommandCheck(int a_iFamily, int a_iNumber, int a_iManufacturer);

} // namespace NDownloadHandler
