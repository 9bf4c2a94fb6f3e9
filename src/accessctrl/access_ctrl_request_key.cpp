#include "accessctrl/access_ctrl_request_key.h"

#include "accesshandler/access_handler.h"

#include <QByteArray>
#include <QMessageBox>

namespace NAccessCtrl
{

CAccessCtrlRequestKey::CAccessCtrlRequestKey(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice,
                                             quint16 a_ui16SerialNumberTag)
    : CAccessCtrlKeyBase(a_poParent, a_roDevice, a_ui16SerialNumberTag)
    , m_oRequestKey {}
{
    setWindowTitle(tr("Get Reset All PINs Request Key"));
    m_oLabelKey->setText(tr("Reset all PINs request key"));
    m_oLineEditKey->setMaxLength(2 * NAccessHandler::RESET_ALL_PINS_KEY_SIZE);
    m_oLineEditKey->setReadOnly(true);
    showKey();

    // A device whose serial number cannot be read is not asked for a key.
    if (!initSerialNumber())
    {
        showFailure();
        return;
    }
    showSerialNumber();

    // The call's result comes first: after a failed read the flag reads as
    // set and the key as zeros.
    bool bFlag = false;
    if (!m_poAccessHandler->getResetAllPinsRequestKey(&m_oRequestKey, &bFlag) || !bFlag)
    {
        showFailure();
        return;
    }
    // The key is shown here and nowhere else: it goes into no trace.
    const QByteArray oKey(reinterpret_cast<const char*>(m_oRequestKey.data()), int(m_oRequestKey.size()));
    m_oLineEditKey->setText(QString::fromLatin1(oKey.toHex().toUpper()));
}

void CAccessCtrlRequestKey::onButtonBoxAccepted()
{
}

void CAccessCtrlRequestKey::showFailure()
{
    QMessageBox::information(this, tr("Error"), tr("Get request key failed"), QMessageBox::Ok);
}

} // namespace NAccessCtrl
