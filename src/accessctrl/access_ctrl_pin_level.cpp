/*
 * Translates a numeric PIN level into the text shown to the user. The single table is filled in
 * the constructor, on the first call of instance(), and is only read afterwards.
 */
#include "accessctrl/access_ctrl_pin_level.h"

#include "accesshandler/pin_level.h"

namespace NAccessCtrl
{

CAccessCtrlPinLevel* CAccessCtrlPinLevel::instance()
{
    static CAccessCtrlPinLevel s_oPinLevel;
    return &s_oPinLevel;
}

CAccessCtrlPinLevel::CAccessCtrlPinLevel()
    : QObject(nullptr)
{
    using namespace NAccessHandler;
    m_oDefault = CPinLevel(tr("Invalid"));
    m_oNames.insert(E_PINLEVEL_NO_ACCESS, CPinLevel(tr("No Access")));
    m_oNames.insert(E_PINLEVEL_READ_ONLY, CPinLevel(tr("Read Only")));
    m_oNames.insert(E_PINLEVEL_OPERATOR, CPinLevel(tr("Operator")));
    m_oNames.insert(E_PINLEVEL_SERVICE, CPinLevel(tr("Service")));
    m_oNames.insert(E_PINLEVEL_MASTER, CPinLevel(tr("Master")));
    m_oNames.insert(E_PINLEVEL_FULL_ACCESS, CPinLevel(tr("Full Access")));
}

const QString& CAccessCtrlPinLevel::getPinLevel(const int& a_riLevel) const
{
    // An exact match, not a range: a number between two levels gets the default name. Both
    // branches yield a reference to a member, so no temporary is returned.
    const auto oFound = m_oNames.constFind(a_riLevel);
    return oFound == m_oNames.constEnd() ? m_oDefault.getName() : oFound->getName();
}

} // namespace NAccessCtrl
