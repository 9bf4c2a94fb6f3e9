#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_CHANGE_PIN_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_CHANGE_PIN_H

#include "accessctrl/access_ctrl_base.h"

namespace NAccessCtrl
{

// Changes the PIN of one level: the level (Operator preselected), the
// current PIN and the new PIN twice. Both PIN words carry the dialog's
// level and the PIN length read for it.
//
// OK has closed the dialog before the operation runs; the outcome is shown
// in exactly one "Success" or "Error" box. A PIN that fails the checks before
// the call sends nothing. Cancel sends nothing and shows nothing.
class CAccessCtrlChangePin : public CAccessCtrlBase
{
    Q_OBJECT

public:
    explicit CAccessCtrlChangePin(QWidget* a_poParent);
    ~CAccessCtrlChangePin() override;

protected slots:
    void onButtonBoxAccepted() override;
    void onButtonBoxRejected() override;
};

} // namespace NAccessCtrl

#endif
