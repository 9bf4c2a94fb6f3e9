#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_DISABLE_ACCESS_CTRL_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_DISABLE_ACCESS_CTRL_H

#include "accessctrl/access_ctrl_base.h"

namespace NAccessCtrl
{

// Disables the device's access control with the Master PIN. The PIN word carries the level the device reported
// Disables the device's access control with the Master PIN. The PIN
// word carries the level the device reported when the dialog opened.
//
// OK has closed the dialog before the operation runs; the outcome is shown
// in exactly one "Success" or "Error" box. A PIN that fails the checks before
// the call sends nothing. Cancel sends nothing and shows nothing.
class CAccessCtrlDisableAccessCtrl : public CAccessCtrlBase
{
    Q_OBJECT

public:
    explicit CAccessCtrlDisableAccessCtrl(QWidget* a_poParent);
    ~CAccessCtrlDisableAccessCtrl() override = default;

protected slots:
    void onButtonBoxAccepted() override;
    void onButtonBoxRejected() override;
};

} // namespace NAccessCtrl

#endif
