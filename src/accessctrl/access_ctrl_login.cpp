/*
 * Runs the PIN login dialog: the constructor presets the level, and accepting the dialog checks
 * the typed PIN, sends it through the access handler and reports the outcome in one message box. A
 * PIN that fails validation or conversion sends nothing and ends in the same "Login failed" box as
 * a refusal.
 */
#include "accessctrl/access_ctrl_login.h"

#include "accesshandler/access_handler.h"

#include <QDebug>
#include <QMessageBox>

namespace NAccessCtrl
{

CAccessCtrlLogin::CAccessCtrlLogin(QWidget* a_poParent, NAccessHandler::EPinLevel a_ePinLevel)
    : CAccessCtrlBase(a_poParent)
{
    qDebug() << "CAccessCtrlLogin::CAccessCtrlLogin";
    setWindowTitle(tr("Login"));
    showCurrentPin();
    qDebug() << "CAccessCtrlLogin::CAccessCtrlLogin call to showPinLevelRequest";
    showPinLevelRequest(a_ePinLevel);
    qDebug() << "CAccessCtrlLogin::CAccessCtrlLogin call to connect";
    // After the preset, so that the preset keeps the PIN length read for the
    // device's current level.
    connect(m_oComboBoxPinLevel, SIGNAL(currentIndexChanged(int)), this, SLOT(onPinLevelChanged(int)));
}

CAccessCtrlLogin::~CAccessCtrlLogin()
{
    disconnect(m_oComboBoxPinLevel, SIGNAL(currentIndexChanged(int)), this, SLOT(onPinLevelChanged(int)));
}

void CAccessCtrlLogin::onButtonBoxAccepted()
{
    QString oText = m_oLineEditCurrentPassword->text();
    int iPos = m_oLineEditCurrentPassword->cursorPosition();
    bool bLoggedIn = false;
    // Intermediate input is turned down as well; only a complete, acceptable PIN goes on.
    if (m_poValidator->validate(oText, iPos) == QValidator::Acceptable)
    {
        bool bOk = false;
        // Conversion fails for a number beyond int, such as 99999999999, and then no login is
        // sent.
        m_iPin = oText.toInt(&bOk, 10);
        if (!bOk)
            m_iPin = 0;
        if (bOk)
        {
            // Starts as non-zero, so a result the call leaves unwritten cannot count as success.
            quint32 ui32Result = 3;
            bLoggedIn = m_poAccessHandler->login(m_ui32LeadingWord, getPinWord(), &ui32Result) && ui32Result == 0;
        }
    }
    if (bLoggedIn)
        (void)QMessageBox::information(this, tr("Success"), tr("Login succeeded"), QMessageBox::Ok);
    else
        (void)QMessageBox::information(this, tr("Error"), tr("Login failed"), QMessageBox::Ok);
}

void CAccessCtrlLogin::onButtonBoxRejected()
{
    emit loginCancelled();
}

} // namespace NAccessCtrl
