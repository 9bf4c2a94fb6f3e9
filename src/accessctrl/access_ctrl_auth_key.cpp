/*
 * Turns a typed hexadecimal text into the fixed-size key and hands it to the access handler. The
 * OK slot runs sendKey and shows its result in one message box. A text that is too short and a
 * call that fails end in the same message, so the user cannot tell them apart.
 */
#include "accessctrl/access_ctrl_auth_key.h"

#include "accesshandler/access_handler.h"
#include "accesshandler/pin_level.h"

#include <QMessageBox>

#include <algorithm>

namespace NAccessCtrl
{

CAccessCtrlAuthKey::CAccessCtrlAuthKey(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice,
                                       quint16 a_ui16SerialNumberTag)
    : CAccessCtrlKeyBase(a_poParent, a_roDevice, a_ui16SerialNumberTag)
{
    setWindowTitle(tr("Set Reset All PINs Authorization Key"));
    m_oLabelKey->setText(tr("Reset all PINs authorization key"));
    // 21 bytes take 42 digits, so 63 characters leave room for a separator after each pair.
    m_oLineEditKey->setMaxLength(KEY_TEXT_MAX_LENGTH);
    m_oLineEditKey->setReadOnly(false);
    showKey();
}

void CAccessCtrlAuthKey::onButtonBoxAccepted()
{
    if (sendKey())
        QMessageBox::information(this, tr("Success"), tr("Reset all PINs succeeded"), QMessageBox::Ok);
    else
        QMessageBox::information(this, tr("Error"), tr("Reset all PINs failed"), QMessageBox::Ok);
}

bool CAccessCtrlAuthKey::sendKey()
{
    // Starts as a failure, so success needs the call to return true and also to set 0.
    quint32 ui32Result = 1;
    m_oKeyText = m_oLineEditKey->text().toUtf8();
    const QByteArray oDecoded = QByteArray::fromHex(m_oKeyText);
    // The command carries exactly one key's worth of bytes. A shorter text
    // would have to be padded with bytes nobody typed, so it is refused.
    if (oDecoded.size() < NAccessHandler::RESET_ALL_PINS_KEY_SIZE)
        return false;
    NAccessHandler::TResetAllPinsKey oKey {};
    std::copy_n(reinterpret_cast<const quint8*>(oDecoded.constData()), oKey.size(), oKey.begin());
    return m_poAccessHandler->setResetAllPinsAuthKey(1, oKey, &ui32Result) && ui32Result == 0;
}

} // namespace NAccessCtrl
