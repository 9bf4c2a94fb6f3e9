/*
 * Asks for one PIN and, on OK, sends it in a single call that switches access control off. Only
 * the current-PIN row is shown, under a new label; the others stay hidden as the base class left
 * them.
 */
#include "accessctrl/access_ctrl_disable_access_ctrl.h"

#include "accessctrl/access_ctrl_pin_input.h"
#include "accesshandler/access_handler.h"

#include <QMessageBox>

namespace NAccessCtrl
{

CAccessCtrlDisableAccessCtrl::CAccessCtrlDisableAccessCtrl(QWidget* a_poParent)
    : CAccessCtrlBase(a_poParent)
{
    setWindowTitle(tr("Disable Access Control"));
    m_oLabelCurrentPassword->setText(tr("Master PIN"));
    showCurrentPin();
}

void CAccessCtrlDisableAccessCtrl::onButtonBoxAccepted()
{
    // Fills m_iPin, which getPinWord packs below, so the word may be built only after this
    // succeeds.
    bool bDone = NPinInput::takePin(m_oLineEditCurrentPassword, m_poValidator, m_iPin);
    if (bDone)
    {
        // The word carries the level the device reported when the dialog
        // opened (the menu's check has brought it to Master).
        const NAccessHandler::TPinWord ui32Word = getPinWord();
        // Starts as non-zero, so an unwritten result counts as failure.
        quint32 ui32Result = 1;
        bDone = m_poAccessHandler->disableAccessControl(m_ui32LeadingWord, ui32Word, &ui32Result) && ui32Result == 0;
    }
    if (bDone)
        QMessageBox::information(this, tr("Success"), tr("Access control disable succeeded"), QMessageBox::Ok);
    else
        QMessageBox::information(this, tr("Error"), tr("Access control disable failed"), QMessageBox::Ok);
}

void CAccessCtrlDisableAccessCtrl::onButtonBoxRejected()
{
}

} // namespace NAccessCtrl
