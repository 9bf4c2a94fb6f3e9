#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_INFO_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_INFO_H

#include "accessctrl/access_ctrl_info_base.h"
#include "accessctrl/access_ctrl_list.h"
#include "accesshandler/access_handler.h"

#include <QString>

namespace NAccessCtrl
{

// The parts of the login loop of CAccessCtrlInfo::requirePinLevel.
// "Please login at least with <level> level": the text is not translated,
// the level name is.
QString loginRequest(NAccessHandler::EPinLevel a_ePinLevel);
// The request in a critical box titled "Error" (translated in the context
// "CAccessCtrlInfo").
void showLoginRequest(QWidget* a_poParent, const QString& a_roRequest);
// The login dialog preset to the level; a Cancel in it reaches
// a_poReceiver's onLoginCancelled.
void runLoginDialog(QWidget* a_poParent, NAccessHandler::EPinLevel a_ePinLevel, CAccessCtrlInfoBase* a_poReceiver);

// The access-rule object of one family, over the family's three tag
// enumerations. It overrides the two common checks, the three of its own
// family, checkAccess() and onLoginCancelled(); it has no meta-object of its
// own, so the slot is reached through the base's.
//
// checkAccess(tag): a tag without rule gives false, a rule of level 0 true,
// both without asking the device; otherwise requirePinLevel of the rule's
// level.
template <typename TTag, typename TCommandTag, typename TExtendedCommandTag>
class CAccessCtrlInfo : public CAccessCtrlInfoBase
{
public:
    explicit CAccessCtrlInfo(QWidget* a_poParent)
        : CAccessCtrlInfoBase(a_poParent)
        , m_poAccessHandler(NAccessHandler::CAccessHandler::instance())
        , m_poAccessList(CAccessCtrlList::instance())
        , m_bLoginCancelled(false)
    {
    }
    ~CAccessCtrlInfo() override = default;

    // The other families' overloads stay visible (and answer true).
    using CAccessCtrlInfoBase::checkAccess;

    bool checkAccess(NDataHandler::ETag a_eTag) override { return checkRule(a_eTag); }
    bool checkAccess(NDataHandler::ECommandTag a_eTag) override { return checkRule(a_eTag); }
    bool checkAccess(TTag a_eTag) override { return checkRule(a_eTag); }
    bool checkAccess(TCommandTag a_eTag) override { return checkRule(a_eTag); }
    bool checkAccess(TExtendedCommandTag a_eTag) override { return checkRule(a_eTag); }
    bool checkAccess() override { return requirePinLevel(NAccessHandler::E_PINLEVEL_MASTER); }

    void onLoginCancelled() override { m_bLoginCancelled = true; }

    // Asks the device before every message; while it stays below the level,
    // shows "Please login at least with <level> level" and the login dialog.
    // True once the device reports the level, false after the user pressed
    // Cancel in a login dialog. Escape and the close button do not end it;
    // nothing else limits the number of passes.
    virtual bool requirePinLevel(NAccessHandler::EPinLevel a_ePinLevel)
    {
        m_bLoginCancelled = false;
        const QString oRequest = loginRequest(a_ePinLevel);
        for (;;)
        {
            if (m_bLoginCancelled)
                return false;
            // Asked before every message, so a device that has the level is
            // never shown one.
            if (hasPinLevel(a_ePinLevel))
                return true;
            showLoginRequest(parentWidget(), oRequest);
            runLoginDialog(parentWidget(), a_ePinLevel, this);
        }
    }

    // One level check on the device: true when the check succeeded and the
    // device's level reaches a_ePinLevel.
    virtual bool hasPinLevel(NAccessHandler::EPinLevel a_ePinLevel)
    {
        quint32 ui32Result = 3;
        return m_poAccessHandler->checkPinLevel(1, a_ePinLevel, &ui32Result) && ui32Result == 0;
    }

private:
    template <typename T>
    bool checkRule(T a_eTag)
    {
        NAccessHandler::EPinLevel eLevel = NAccessHandler::E_PINLEVEL_NO_ACCESS;
        if (!m_poAccessList->getRequiredPinLevel(a_eTag, eLevel))
            return false;
        if (eLevel == NAccessHandler::E_PINLEVEL_NO_ACCESS)
            return true;
        return requirePinLevel(eLevel);
    }

    NAccessHandler::CAccessHandler* m_poAccessHandler;
    CAccessCtrlList* m_poAccessList;
    bool m_bLoginCancelled;
};

} // namespace NAccessCtrl

#endif
