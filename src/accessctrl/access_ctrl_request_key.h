#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_REQUEST_KEY_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_REQUEST_KEY_H

#include "accessctrl/access_ctrl_key_base.h"
#include "accesshandler/pin_level.h"

namespace NAccessCtrl
{

// Shows the device's serial number and its reset-all-PINs request key as
// hexadecimal text for the user to copy. All device traffic happens in the
// constructor: when the serial number or the key cannot be read, the
// "Get request key failed" box is shown there, before exec(). OK sends
// nothing.
class CAccessCtrlRequestKey : public CAccessCtrlKeyBase
{
    Q_OBJECT

public:
    CAccessCtrlRequestKey(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice, quint16 a_ui16SerialNumberTag);
    ~CAccessCtrlRequestKey() override = default;

protected slots:
    void onButtonBoxAccepted() override;

private:
    void showFailure();

    NAccessHandler::TResetAllPinsKey m_oRequestKey;
};

} // namespace NAccessCtrl

#endif
