/*
 * Gives nine device families their concrete menu classes; the constructors only pass title and
 * device on, and CAccessCtrlMenuFamily does the work. Q_OBJECT cannot stand in a class template,
 * so each family needs a plain class of its own. What sets the menus apart is the template
 * arguments in the header: the tag enumeration selects the checkAccess overload, the two dialog
 * types are what the key entries open.
 */
#include "accessctrl/access_ctrl_family_menus.h"

namespace NAccessCtrl
{

CAccessCtrlMenuIgx3::CAccessCtrlMenuIgx3(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : CAccessCtrlMenuFamily(a_roTitle, a_roDevice)
{
}

CAccessCtrlMenuIgx4::CAccessCtrlMenuIgx4(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : CAccessCtrlMenuFamily(a_roTitle, a_roDevice)
{
}

CAccessCtrlMenuIgx5::CAccessCtrlMenuIgx5(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : CAccessCtrlMenuFamily(a_roTitle, a_roDevice)
{
}

CAccessCtrlMenuIgx6::CAccessCtrlMenuIgx6(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : CAccessCtrlMenuFamily(a_roTitle, a_roDevice)
{
}

CAccessCtrlMenuNoxa::CAccessCtrlMenuNoxa(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : CAccessCtrlMenuFamily(a_roTitle, a_roDevice)
{
}

CAccessCtrlMenuSkarn::CAccessCtrlMenuSkarn(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : CAccessCtrlMenuFamily(a_roTitle, a_roDevice)
{
}

CAccessCtrlMenuSdx002::CAccessCtrlMenuSdx002(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : CAccessCtrlMenuFamily(a_roTitle, a_roDevice)
{
}

CAccessCtrlMenuSdx003::CAccessCtrlMenuSdx003(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : CAccessCtrlMenuFamily(a_roTitle, a_roDevice)
{
}

CAccessCtrlMenuRotavo::CAccessCtrlMenuRotavo(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : CAccessCtrlMenuFamily(a_roTitle, a_roDevice)
{
}

} // namespace NAccessCtrl
