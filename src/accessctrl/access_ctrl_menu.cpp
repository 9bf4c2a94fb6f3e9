/*
 * Builds the access-control menu and keeps its entries enabled or disabled to match the device's
 * PIN level. One table drives both creation and removal of the actions, tying each action member
 * to its text and slot. The level is read once in the constructor and afterwards arrives through
 * the handler's pinLevelChanged signal; either way applyPinLevel() turns it into two flags and
 * updateActions() applies them. The action slots defined here each run a modal dialog and leave
 * the flags alone, so the menu changes only when the handler announces a new level.
 */
#include "accessctrl/access_ctrl_menu.h"

#include "accessctrl/access_ctrl_change_pin.h"
#include "accessctrl/access_ctrl_disable_access_ctrl.h"
#include "accessctrl/access_ctrl_enable_access_ctrl.h"
#include "accessctrl/access_ctrl_login.h"
#include "accessctrl/access_ctrl_logout.h"
#include "accessctrl/access_ctrl_reset_all_pins.h"
#include "accesshandler/access_handler.h"

namespace NAccessCtrl
{

namespace
{

// Levels above these mark full access and a login beyond Read Only; the
// device may report any word, so they are compared as signed numbers.
constexpr qint32 FULL_ACCESS_ABOVE = 14;
// Both limits are exclusive: 3 is the lowest level that counts as logged in, and 15 the lowest
// with full access.
constexpr qint32 LOGGED_IN_ABOVE = 2;

void enableAction(QAction* a_poAction, bool a_bEnabled)
{
    if (a_poAction != nullptr)
        a_poAction->setEnabled(a_bEnabled);
}

} // namespace

// Holds a pointer to member instead of an action, so one static table can serve each menu object.
// The text is kept untranslated and goes through tr() when the action is created.
struct CAccessCtrlMenu::SActionEntry
{
    QAction* CAccessCtrlMenu::*m_pmAction;
    const char* m_pcText;
    const char* m_pcSlot;
};

// Menu order.
const CAccessCtrlMenu::SActionEntry CAccessCtrlMenu::s_aActionEntries[] = {
    {&CAccessCtrlMenu::m_poActionLogin, QT_TRANSLATE_NOOP("NAccessCtrl::CAccessCtrlMenu", "Login"),
     SLOT(onActionLogin())},
    {&CAccessCtrlMenu::m_poActionLogout, QT_TRANSLATE_NOOP("NAccessCtrl::CAccessCtrlMenu", "Logout"),
     SLOT(onActionLogout())},
    {&CAccessCtrlMenu::m_poActionChangePin, QT_TRANSLATE_NOOP("NAccessCtrl::CAccessCtrlMenu", "Change PIN"),
     SLOT(onActionChangePin())},
    {&CAccessCtrlMenu::m_poActionResetAllPins, QT_TRANSLATE_NOOP("NAccessCtrl::CAccessCtrlMenu", "Reset all PINs"),
     SLOT(onActionResetAllPins())},
    {&CAccessCtrlMenu::m_poActionDisableAccessControl,
     QT_TRANSLATE_NOOP("NAccessCtrl::CAccessCtrlMenu", "Disable access control"),
     SLOT(onActionDisableAccessControl())},
    {&CAccessCtrlMenu::m_poActionEnableAccessControl,
     QT_TRANSLATE_NOOP("NAccessCtrl::CAccessCtrlMenu", "Enable access control"),
     SLOT(onActionEnableAccessControl())},
    {&CAccessCtrlMenu::m_poActionRequestKey,
     QT_TRANSLATE_NOOP("NAccessCtrl::CAccessCtrlMenu", "Get reset all PINs request key"), SLOT(onActionRequestKey())},
    {&CAccessCtrlMenu::m_poActionAuthKey,
     QT_TRANSLATE_NOOP("NAccessCtrl::CAccessCtrlMenu", "Set reset all PINs authorization key"),
     SLOT(onActionAuthKey())},
};

CAccessCtrlMenu::CAccessCtrlMenu(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
    : QMenu(a_roTitle, nullptr)
    , m_roDevice(a_roDevice)
    , m_poActionLogin(nullptr)
    , m_poActionLogout(nullptr)
    , m_poActionChangePin(nullptr)
    , m_poActionResetAllPins(nullptr)
    , m_poActionDisableAccessControl(nullptr)
    , m_poActionEnableAccessControl(nullptr)
    , m_poActionRequestKey(nullptr)
    , m_poActionAuthKey(nullptr)
    , m_bFullAccess(false)
    , m_bLoggedIn(false)
{
    // The actions come first so that updateActions() below has something to enable.
    createActions();

    NAccessHandler::CAccessHandler* poAccessHandler = NAccessHandler::CAccessHandler::instance();
    quint32 ui32Level = NAccessHandler::E_PINLEVEL_READ_ONLY;
    if (poAccessHandler->getPinLevel(1, &ui32Level))
    {
        applyPinLevel(static_cast<NAccessHandler::EPinLevel>(ui32Level));
    }
    else
    {
        // If the level cannot be read, the menu acts as logged out: Login is offered, Logout and
        // Enable access control are not.
        m_bFullAccess = false;
        m_bLoggedIn = false;
    }
    updateActions();

    connect(poAccessHandler, SIGNAL(pinLevelChanged(NAccessHandler::EPinLevel)), this,
            SLOT(onPinLevelChanged(NAccessHandler::EPinLevel)));
}

CAccessCtrlMenu::~CAccessCtrlMenu()
{
    // No announcement may reach actions that are being taken down.
    disconnect(NAccessHandler::CAccessHandler::instance(), SIGNAL(pinLevelChanged(NAccessHandler::EPinLevel)), this,
               SLOT(onPinLevelChanged(NAccessHandler::EPinLevel)));
    // Deleting the actions here also takes them off the menu's child list, so the QMenu destructor
    // does not delete them again.
    destroyActions();
}

void CAccessCtrlMenu::createActions()
{
    for (const SActionEntry& roEntry : s_aActionEntries)
    {
        // A reference to the member itself, so the assignment below stores the new action in the
        // menu object.
        QAction*& rpoAction = this->*roEntry.m_pmAction;
        // An action that already exists is kept, so a repeated call adds no second entry.
        if (rpoAction != nullptr)
            continue;
        const QString oText = tr(roEntry.m_pcText);
        rpoAction = new QAction(oText, this);
        rpoAction->setStatusTip(oText);
        connect(rpoAction, SIGNAL(triggered()), this, roEntry.m_pcSlot);
        addAction(rpoAction);
        rpoAction->setVisible(true);
    }
}

// Level 2 enables Login, level 3 to 14 enables Logout instead, and from 15 up both are off and
// Enable access control replaces the change, reset and disable entries. The two key entries stay
// enabled at all levels.
void CAccessCtrlMenu::updateActions()
{
    enableAction(m_poActionLogin, !m_bLoggedIn && !m_bFullAccess);
    enableAction(m_poActionLogout, m_bLoggedIn && !m_bFullAccess);
    enableAction(m_poActionChangePin, !m_bFullAccess);
    enableAction(m_poActionResetAllPins, !m_bFullAccess);
    enableAction(m_poActionDisableAccessControl, !m_bFullAccess);
    enableAction(m_poActionEnableAccessControl, m_bFullAccess);
    enableAction(m_poActionRequestKey, true);
    enableAction(m_poActionAuthKey, true);
}

void CAccessCtrlMenu::destroyActions()
{
    for (const SActionEntry& roEntry : s_aActionEntries)
    {
        QAction*& rpoAction = this->*roEntry.m_pmAction;
        if (rpoAction == nullptr)
            continue;
        disconnect(rpoAction, SIGNAL(triggered()), this, roEntry.m_pcSlot);
        removeAction(rpoAction);
        delete rpoAction;
        // Null marks the action as gone: enableAction() then skips it, and createActions() could
        // build it anew.
        rpoAction = nullptr;
    }
}

void CAccessCtrlMenu::applyPinLevel(NAccessHandler::EPinLevel a_ePinLevel)
{
    // A reported word of 0xFFFFFFFF becomes -1 here and sets neither flag; compared unsigned, it
    // would pass for full access.
    const qint32 i32Level = static_cast<qint32>(a_ePinLevel);
    m_bFullAccess = i32Level > FULL_ACCESS_ABOVE;
    m_bLoggedIn = i32Level > LOGGED_IN_ABOVE;
}

void CAccessCtrlMenu::onPinLevelChanged(NAccessHandler::EPinLevel a_ePinLevel)
{
    applyPinLevel(a_ePinLevel);
    updateActions();
}

void CAccessCtrlMenu::onActionLogin()
{
    // The menu is constructed without a parent, so parentWidget() is null unless it has been given
    // one since. The dialog lives on the stack and exec() blocks until it closes. Operator is only
    // the preset level.
    CAccessCtrlLogin oDialog(parentWidget(), NAccessHandler::E_PINLEVEL_OPERATOR);
    oDialog.exec();
}

void CAccessCtrlMenu::onActionLogout()
{
    CAccessCtrlLogout oDialog(parentWidget());
    oDialog.exec();
}

void CAccessCtrlMenu::onActionChangePin()
{
    CAccessCtrlChangePin oDialog(parentWidget());
    oDialog.exec();
}

void CAccessCtrlMenu::onActionEnableAccessControl()
{
    CAccessCtrlEnableAccessCtrl oDialog(parentWidget());
    oDialog.exec();
}

void CAccessCtrlMenu::runResetAllPins()
{
    CAccessCtrlResetAllPins oDialog(parentWidget());
    oDialog.exec();
}

void CAccessCtrlMenu::runDisableAccessControl()
{
    CAccessCtrlDisableAccessCtrl oDialog(parentWidget());
    oDialog.exec();
}

} // namespace NAccessCtrl
