/*
 * Decides whether the text of a PIN edit may be sent and turns it into a number. takePin chains
 * the other two functions, so the validator judges the text before any conversion.
 */
#include "accessctrl/access_ctrl_pin_input.h"

#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace NAccessCtrl
{

namespace NPinInput
{

bool isAcceptable(const QLineEdit* a_poEdit, const QValidator* a_poValidator)
{
    if (a_poEdit == nullptr || a_poValidator == nullptr)
        return false;
    // validate() may adjust its arguments; judge copies, as the edit does.
    QString oText = a_poEdit->text();
    int iPosition = a_poEdit->cursorPosition();
    return a_poValidator->validate(oText, iPosition) == QValidator::Acceptable;
}

bool toPin(const QLineEdit* a_poEdit, int& a_riPin)
{
    bool bOk = false;
    // Leading zeros are lost here: "0042" yields 42.
    a_riPin = a_poEdit->text().toInt(&bOk, 10);
    return bOk;
}

bool takePin(const QLineEdit* a_poEdit, const QValidator* a_poValidator, int& a_riPin)
{
    // The order matters: isAcceptable turns away a null edit, which toPin would dereference.
    return isAcceptable(a_poEdit, a_poValidator) && toPin(a_poEdit, a_riPin);
}

} // namespace NPinInput

} // namespace NAccessCtrl
