#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_PIN_INPUT_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_PIN_INPUT_H

class QLineEdit;
class QValidator;

namespace NAccessCtrl
{

// The checks the PIN operation dialogs make before they send a PIN.
namespace NPinInput
{

// Whether a_poEdit holds a complete PIN in the sense of a_poValidator:
// its text judged at its cursor position.
bool isAcceptable(const QLineEdit* a_poEdit, const QValidator* a_poValidator);

// The edit's text as a decimal number into a_riPin (0 when it is none);
// false when the text is no number.
bool toPin(const QLineEdit* a_poEdit, int& a_riPin);

// isAcceptable, then toPin: false, with a_riPin untouched, when the edit
// is not acceptable.
bool takePin(const QLineEdit* a_poEdit, const QValidator* a_poValidator, int& a_riPin);

} // namespace NPinInput

} // namespace NAccessCtrl

#endif
