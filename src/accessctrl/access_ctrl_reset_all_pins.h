#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_RESET_ALL_PINS_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_RESET_ALL_PINS_H

#include "accessctrl/access_ctrl_base.h"

namespace NAccessCtrl
{

// Resets all PINs of the device with the Master PIN (a PIN word of
// level Master).
//
// OK has closed the dialog before the operation runs; the outcome is shown
// in exactly one "Success" or "Error" box. A PIN that fails the checks before
// the call sends nothing. Cancel sends nothing and shows nothing.
class CAccessCtrlResetAllPins : public CAccessCtrlBase
{
    Q_OBJECT

public:
    explicit CAccessCtrlResetAllPins(QWidget* a_poParent);
    ~CAccessCtrlResetAllPins() override = default;

protected slots:
    void onButtonBoxAccepted() override;
    void onButtonBoxRejected() override;
};

} // namespace NAccessCtrl

#endif
