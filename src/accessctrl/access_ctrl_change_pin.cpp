/*
 * Shows all four rows of the base dialog and, on OK, turns the typed texts into two PIN words for
 * one call to the handler. Both words come from the same level and length and differ only in the
 * PIN. The checks run in sequence and the first failure skips the rest, including the call.
 */
#include "accessctrl/access_ctrl_change_pin.h"

#include "accessctrl/access_ctrl_pin_input.h"
#include "accesshandler/access_handler.h"

#include <QMessageBox>

namespace NAccessCtrl
{

CAccessCtrlChangePin::CAccessCtrlChangePin(QWidget* a_poParent)
    : CAccessCtrlBase(a_poParent)
{
    setWindowTitle(tr("Change PIN"));
    // Preset before the combo box is connected: until the user picks a
    // level, the PIN length stays the one read for the device's level.
    showPinLevelRequest(NAccessHandler::E_PINLEVEL_OPERATOR);
    showCurrentPin();
    showNewPin();
    showConfirmPin();
    connect(m_oComboBoxPinLevel, SIGNAL(currentIndexChanged(int)), this, SLOT(onPinLevelChanged(int)));
}

CAccessCtrlChangePin::~CAccessCtrlChangePin()
{
    disconnect(m_oComboBoxPinLevel, SIGNAL(currentIndexChanged(int)), this, SLOT(onPinLevelChanged(int)));
}

void CAccessCtrlChangePin::onButtonBoxAccepted()
{
    // The conversion comes last in the chain, so m_iPin is written only after all three edits are
    // acceptable and both new PINs match.
    bool bDone = NPinInput::isAcceptable(m_oLineEditCurrentPassword, m_poValidator)
        && NPinInput::isAcceptable(m_oLineEditNewPassword_0, m_poValidator)
        && NPinInput::isAcceptable(m_oLineEditNewPassword_1, m_poValidator)
        && m_oLineEditNewPassword_0->text() == m_oLineEditNewPassword_1->text()
        && NPinInput::toPin(m_oLineEditCurrentPassword, m_iPin);
    int iNewPin = 0;
    if (bDone)
        bDone = NPinInput::toPin(m_oLineEditNewPassword_0, iNewPin);
    if (bDone)
    {
        // Packs m_iPin, so it must follow the conversion above.
        const NAccessHandler::TPinWord ui32CurrentWord = getPinWord();
        const NAccessHandler::TPinWord ui32NewWord = getPinWord(iNewPin);
        // Preset to a failure; only a 0 written by the call counts as success.
        quint32 ui32Result = 1;
        bDone = m_poAccessHandler->changePin(m_ui32LeadingWord, ui32CurrentWord, ui32NewWord, &ui32Result)
            && ui32Result == 0;
    }
    if (bDone)
        QMessageBox::information(this, tr("Success"), tr("Change PIN succeeded"), QMessageBox::Ok);
    else
        QMessageBox::information(this, tr("Error"), tr("Change PIN failed"), QMessageBox::Ok);
}

void CAccessCtrlChangePin::onButtonBoxRejected()
{
}

} // namespace NAccessCtrl
