#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_AUTH_KEY_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_AUTH_KEY_H

#include "accessctrl/access_ctrl_key_base.h"

#include <QByteArray>

namespace NAccessCtrl
{

// Takes a reset-all-PINs authorization key typed as hexadecimal text (at
// most 63 characters; either case, other characters such as blanks
// skipped) and, on OK, sends its first 21 bytes to the device, which then
// resets all its PINs. A text that decodes to fewer than 21 bytes sends
// nothing and reports failure. The serial number is never read.
class CAccessCtrlAuthKey : public CAccessCtrlKeyBase
{
    Q_OBJECT

public:
    static constexpr int KEY_TEXT_MAX_LENGTH = 63;

    CAccessCtrlAuthKey(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice, quint16 a_ui16SerialNumberTag);
    ~CAccessCtrlAuthKey() override = default;

protected slots:
    void onButtonBoxAccepted() override;

private:
    bool sendKey();

    // The typed text in UTF-8, while OK is handled.
    QByteArray m_oKeyText;
};

} // namespace NAccessCtrl

#endif
