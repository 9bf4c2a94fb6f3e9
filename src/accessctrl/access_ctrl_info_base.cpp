/*
 * Grants whatever is asked: the checkAccess overloads ignore their tag and return true, and a
 * cancelled login has no effect. CAccessCtrlInfo replaces six of the overloads for its family: the
 * two with common tags, the family's three and the one without argument. The tag's type picks the
 * overload at compile time, the object picks the override at run time. So an NIGX4::ETag put to a
 * CAccessCtrlInfoIgx3 ends here and gives true, without a look at the rule list.
 */
#include "accessctrl/access_ctrl_info_base.h"

namespace NAccessCtrl
{

// The widget is only remembered, not made the QObject parent, so destroying it does not delete
// this object and the caller's delete stays the only one. The pointer is not cleared either: the
// widget has to outlive the checks.
CAccessCtrlInfoBase::CAccessCtrlInfoBase(QWidget* a_poParent)
    : QObject(nullptr)
    , m_poParentWidget(a_poParent)
{
}

// Virtual, so deleting through a CAccessCtrlInfoBase pointer, as the family menu does, also runs
// the family class's destructor.
CAccessCtrlInfoBase::~CAccessCtrlInfoBase() = default;

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::ECommandTag /*a_eTag*/)
{
    return true;
}

// The classes in access_ctrl_info_devices.h have no NIGX8 variant, so the three NIGX8 overloads
// answer for them as well.
bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX8::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX8::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX8::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NSDX002::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NSDX002::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NSDX002::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NSDX003::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NSDX003::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NSDX003::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NROTAVO::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NROTAVO::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NROTAVO::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NNOXA::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NNOXA::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NNOXA::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NSKARN::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NSKARN::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NSKARN::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX3::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX3::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX3::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX4::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX4::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX4::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX5::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX5::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX5::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX6::ETag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX6::ECommandTag /*a_eTag*/)
{
    return true;
}

bool CAccessCtrlInfoBase::checkAccess(NDataHandler::NIGX6::EExtendedCommandTag /*a_eTag*/)
{
    return true;
}

// Takes no tag, so no rule is looked up; CAccessCtrlInfo overrides it to demand the Master level
// from the device.
bool CAccessCtrlInfoBase::checkAccess()
{
    return true;
}

// Empty because no check of this class opens a login dialog. It has to be a slot here, since the
// template below has no meta-object; the virtual call then reaches the override that sets the
// cancel flag.
void CAccessCtrlInfoBase::onLoginCancelled()
{
}

} // namespace NAccessCtrl
