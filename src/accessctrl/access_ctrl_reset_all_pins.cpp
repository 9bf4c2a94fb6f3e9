/*
 * Asks for the Master PIN and has the device reset all its PINs. On OK the input is checked,
 * packed into a PIN word and sent through the access handler, and every failure on that path ends
 * in the same error box.
 */
#include "accessctrl/access_ctrl_reset_all_pins.h"

#include "accessctrl/access_ctrl_pin_input.h"
#include "accesshandler/access_handler.h"

#include <QMessageBox>

namespace NAccessCtrl
{

CAccessCtrlResetAllPins::CAccessCtrlResetAllPins(QWidget* a_poParent)
    : CAccessCtrlBase(a_poParent)
{
    setWindowTitle(tr("Reset all PINs"));
    m_oLabelCurrentPassword->setText(tr("Master PIN"));
    showCurrentPin();
}

void CAccessCtrlResetAllPins::onButtonBoxAccepted()
{
    bool bDone = NPinInput::takePin(m_oLineEditCurrentPassword, m_poValidator, m_iPin);
    if (bDone)
    {
        const NAccessHandler::TPinWord ui32Word = getPinWord(NAccessHandler::E_PINLEVEL_MASTER);
        // Starts as a failure value, so that only a 0 written by the call counts as success. The
        // call's own return value must be true as well.
        quint32 ui32Result = 1;
        bDone = m_poAccessHandler->resetAllPins(m_ui32LeadingWord, ui32Word, &ui32Result) && ui32Result == 0;
    }
    if (bDone)
        QMessageBox::information(this, tr("Success"), tr("Reset all PINs succeeded"), QMessageBox::Ok);
    else
        QMessageBox::information(this, tr("Error"), tr("Reset all PINs failed"), QMessageBox::Ok);
}

void CAccessCtrlResetAllPins::onButtonBoxRejected()
{
}

} // namespace NAccessCtrl
