/*
 * Supplies the pieces of the login loop that need no template parameter. requirePinLevel builds
 * the request text once; each pass that finds the level missing then shows the box and after it
 * the login dialog. Both block in exec(), so the device is asked again only after they have
 * closed.
 */
#include "accessctrl/access_ctrl_info.h"

#include "accessctrl/access_ctrl_login.h"
#include "accessctrl/access_ctrl_pin_level.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace NAccessCtrl
{

QString loginRequest(NAccessHandler::EPinLevel a_ePinLevel)
{
    const int iLevel = static_cast<int>(a_ePinLevel);
    return QString("Please login at least with %1 level").arg(CAccessCtrlPinLevel::instance()->getPinLevel(iLevel));
}

void showLoginRequest(QWidget* a_poParent, const QString& a_roRequest)
{
    QMessageBox oBox(QMessageBox::Critical, QCoreApplication::translate("CAccessCtrlInfo", "Error"), a_roRequest,
                     QMessageBox::Ok, a_poParent);
    (void)oBox.exec();
}

void runLoginDialog(QWidget* a_poParent, NAccessHandler::EPinLevel a_ePinLevel, CAccessCtrlInfoBase* a_poReceiver)
{
    CAccessCtrlLogin oLogin(a_poParent, a_ePinLevel);
    // Matched by name at run time: a renamed signal or slot would still compile, but Cancel would
    // no longer end the loop.
    QObject::connect(&oLogin, SIGNAL(loginCancelled()), a_poReceiver, SLOT(onLoginCancelled()));
    // The dialog's result does not count: only the device's level and a
    // Cancel decide what the loop does next.
    (void)oLogin.exec();
    QObject::disconnect(&oLogin, SIGNAL(loginCancelled()), a_poReceiver, SLOT(onLoginCancelled()));
}

} // namespace NAccessCtrl
