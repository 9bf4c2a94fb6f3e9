#ifndef QFT_ACCESSHANDLER_PIN_LEVEL_H
#define QFT_ACCESSHANDLER_PIN_LEVEL_H

#include <QMetaType>
#include <QtGlobal>

#include <array>

namespace NAccessHandler
{

// The PIN level of a device; a higher value is a wider right. The fixed
// 32-bit type carries any word a device reports, named here or not.
enum EPinLevel : quint32
{
    E_PINLEVEL_NO_ACCESS = 0,
    E_PINLEVEL_READ_ONLY = 2,
    E_PINLEVEL_OPERATOR = 6,
    E_PINLEVEL_SERVICE = 10,
    E_PINLEVEL_MASTER = 13,
    E_PINLEVEL_FULL_ACCESS = 15
};

// The word sent with a login, a PIN change, an enable, a disable or a reset
// of all PINs: bits 31 to 28 the PIN length in digits, bits 27 to 24 the PIN
// level, bits 23 to 0 the PIN read as a decimal number. Built by
// NAccessCtrl::CAccessCtrlBase::getPinWord.
typedef quint32 TPinWord;

// The reset-all-PINs request and authorization keys. A fixed-size type, so
// that no caller can hand over a shorter buffer to be read past its end.
constexpr int RESET_ALL_PINS_KEY_SIZE = 21;
typedef std::array<quint8, RESET_ALL_PINS_KEY_SIZE> TResetAllPinsKey;

} // namespace NAccessHandler

Q_DECLARE_METATYPE(NAccessHandler::EPinLevel)

#endif
