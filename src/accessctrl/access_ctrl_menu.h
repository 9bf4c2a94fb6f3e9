#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_MENU_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_MENU_H

#include "accesshandler/pin_level.h"
#include "firmware/device_constants.h"

#include <QAction>
#include <QMenu>
#include <QString>

namespace NAccessCtrl
{

// A drop-down menu of the PIN operations on the connected device: login,
// logout, change PIN, reset all PINs, disable and enable access control,
// and the two reset-all-PINs key dialogs. Each entry runs one modal dialog
// whose parent is the menu's parent widget at that moment (none: the dialog
// is a top-level window); the dialogs report their outcome themselves.
//
// The entries are enabled from the device's PIN level: read once at
// construction (a failed read counts as Read Only) and followed through the
// access handler's pinLevelChanged for the menu's whole life.
//
// Built without a parent widget; the host owns the menu (or gives it a
// parent that deletes it). The device object is not owned and must outlive
// the menu. GUI thread only.
//
// Abstract: a family menu supplies the access check of reset and disable
// (through its family's rules) and its family's key dialogs.
class CAccessCtrlMenu : public QMenu
{
    Q_OBJECT

public:
    CAccessCtrlMenu(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
    ~CAccessCtrlMenu() override;

protected slots:
    virtual void onActionLogin();
    virtual void onActionLogout();
    virtual void onActionChangePin();
    virtual void onActionResetAllPins() = 0;
    virtual void onActionDisableAccessControl() = 0;
    virtual void onActionEnableAccessControl();
    virtual void onActionRequestKey() = 0;
    virtual void onActionAuthKey() = 0;
    virtual void onPinLevelChanged(NAccessHandler::EPinLevel a_ePinLevel);

protected:
    // Creates every missing action, in menu order.
    void createActions();
    // Enables the existing actions from the two flags.
    void updateActions();
    // Disconnects, removes and deletes every existing action.
    void destroyActions();

    // The dialogs that follow a granted access check.
    void runResetAllPins();
    void runDisableAccessControl();

    NIgxt::CDeviceConstants& m_roDevice;

private:
    struct SActionEntry;
    static const SActionEntry s_aActionEntries[];

    void applyPinLevel(NAccessHandler::EPinLevel a_ePinLevel);

    QAction* m_poActionLogin;
    QAction* m_poActionLogout;
    QAction* m_poActionChangePin;
    QAction* m_poActionResetAllPins;
    QAction* m_poActionDisableAccessControl;
    QAction* m_poActionEnableAccessControl;
    QAction* m_poActionRequestKey;
    QAction* m_poActionAuthKey;

    bool m_bFullAccess;
    bool m_bLoggedIn;
};

} // namespace NAccessCtrl

#endif
