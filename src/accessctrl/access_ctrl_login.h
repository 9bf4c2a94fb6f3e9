#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_LOGIN_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_LOGIN_H

#include "accessctrl/access_ctrl_base.h"

namespace NAccessCtrl
{

// The PIN login: the level row, preset to the level asked for, and the
// current-PIN row. OK sends one login through the access handler and tells
// the outcome in a "Success" or "Error" box; Cancel emits loginCancelled()
// once. Escape and the close button only reject the dialog, emitting
// nothing. The preset does not re-read the PIN length: until the user picks
// a level the length is the one of the device's current level.
class CAccessCtrlLogin : public CAccessCtrlBase
{
    Q_OBJECT
public:
    CAccessCtrlLogin(QWidget* a_poParent, NAccessHandler::EPinLevel a_ePinLevel);
    ~CAccessCtrlLogin() override;

signals:
    void loginCancelled();

protected slots:
    void onButtonBoxAccepted() override;
    void onButtonBoxRejected() override;
};

} // namespace NAccessCtrl

#endif
