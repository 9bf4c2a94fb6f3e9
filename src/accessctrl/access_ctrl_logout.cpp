/*
 * Asks the access handler to log out to Read Only once the dialog is accepted, and shows whether
 * it worked.
 */
#include "accessctrl/access_ctrl_logout.h"

#include "accesshandler/access_handler.h"

#include <QMessageBox>

namespace NAccessCtrl
{

CAccessCtrlLogout::CAccessCtrlLogout(QWidget* a_poParent)
    : CAccessCtrlBase(a_poParent)
{
    setWindowTitle(tr("Logout"));
}

void CAccessCtrlLogout::onButtonBoxAccepted()
{
    // The device answers a logout with the level it fell back to.
    quint32 ui32Result = 0;
    // A completed call is not enough: the level reported back must also be Read Only, otherwise
    // the box says the logout failed.
    const bool bDone = m_poAccessHandler->logout(m_ui32LeadingWord, NAccessHandler::E_PINLEVEL_READ_ONLY, &ui32Result)
        && ui32Result == NAccessHandler::E_PINLEVEL_READ_ONLY;
    if (bDone)
        QMessageBox::information(this, tr("Success"), tr("Logout succeeded"), QMessageBox::Ok);
    else
        QMessageBox::information(this, tr("Error"), tr("Logout failed"), QMessageBox::Ok);
}

void CAccessCtrlLogout::onButtonBoxRejected()
{
}

} // namespace NAccessCtrl
