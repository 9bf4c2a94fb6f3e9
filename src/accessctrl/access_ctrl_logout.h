#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_LOGOUT_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_LOGOUT_H

#include "accessctrl/access_ctrl_base.h"

namespace NAccessCtrl
{

// Logs the device out to Read Only. Shows no PIN row, only OK and
// Cancel.
//
// OK has closed the dialog before the operation runs; the outcome is shown
// in exactly one "Success" or "Error" box. A PIN that fails the checks before
// the call sends nothing. Cancel sends nothing and shows nothing.
class CAccessCtrlLogout : public CAccessCtrlBase
{
    Q_OBJECT

public:
    explicit CAccessCtrlLogout(QWidget* a_poParent);
    ~CAccessCtrlLogout() override = default;

protected slots:
    void onButtonBoxAccepted() override;
    void onButtonBoxRejected() override;
};

} // namespace NAccessCtrl

#endif
