#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_ENABLE_ACCESS_CTRL_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_ENABLE_ACCESS_CTRL_H

#include "accessctrl/access_ctrl_base.h"

namespace NAccessCtrl
{

// Enables the device's access control with the Master PIN (a PIN word
// of level Master).
//
// OK has closed the dialog before the operation runs; the outcome is shown
// in exactly one "Success" or "Error" box. A PIN that fails the checks before
// the call sends nothing. Cancel sends nothing and shows nothing.
class CAccessCtrlEnableAccessCtrl : public CAccessCtrlBase
{
    Q_OBJECT

public:
    explicit CAccessCtrlEnableAccessCtrl(QWidget* a_poParent);
    ~CAccessCtrlEnableAccessCtrl() override = default;

protected slots:
    void onButtonBoxAccepted() override;
    void onButtonBoxRejected() override;
};

} // namespace NAccessCtrl

#endif
