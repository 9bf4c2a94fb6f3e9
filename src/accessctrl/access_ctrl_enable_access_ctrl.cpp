/*
 * Asks for one PIN and, on OK, sends it in a single call that switches access control on. It
 * relabels and shows the current-PIN row; there is no level row, because the level is fixed in the
 * code.
 */
#include "accessctrl/access_ctrl_enable_access_ctrl.h"

#include "accessctrl/access_ctrl_pin_input.h"
#include "accesshandler/access_handler.h"

#include <QMessageBox>

namespace NAccessCtrl
{

CAccessCtrlEnableAccessCtrl::CAccessCtrlEnableAccessCtrl(QWidget* a_poParent)
    : CAccessCtrlBase(a_poParent)
{
    setWindowTitle(tr("Enable Access Control"));
    m_oLabelCurrentPassword->setText(tr("Master PIN"));
    showCurrentPin();
}

void CAccessCtrlEnableAccessCtrl::onButtonBoxAccepted()
{
    // On failure the call is skipped and the user sees the same error box as for a refusal by the
    // device.
    bool bDone = NPinInput::takePin(m_oLineEditCurrentPassword, m_poValidator, m_iPin);
    if (bDone)
    {
        // With access control off the device reports Full Access; the word
        // names the Master PIN whatever that level is.
        const NAccessHandler::TPinWord ui32Word = getPinWord(NAccessHandler::E_PINLEVEL_MASTER);
        // Success needs both a true return and a result of 0.
        quint32 ui32Result = 1;
        bDone = m_poAccessHandler->enableAccessControl(m_ui32LeadingWord, ui32Word, &ui32Result) && ui32Result == 0;
    }
    if (bDone)
        QMessageBox::information(this, tr("Success"), tr("Access control enable succeeded"), QMessageBox::Ok);
    else
        QMessageBox::information(this, tr("Error"), tr("Access control enable failed"), QMessageBox::Ok);
}

void CAccessCtrlEnableAccessCtrl::onButtonBoxRejected()
{
}

} // namespace NAccessCtrl
