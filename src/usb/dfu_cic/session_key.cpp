/*
 * Looks up the session key in the settings store and checks its form before use. A value that is
 * absent or fails the check is replaced by the built-in one, so callers get a usable key without
 * an error path.
 */
#include "usb/dfu_cic/session_key.h"

#include "usb/dfu_cic/cic_requests.h"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace qx_usb
{
namespace dfu_cic
{

namespace
{

bool isWellFormed(const QString& a_key)
{
    if (a_key.size() != static_cast<int>(requests::CicSessionKeyLength))
    {
        return false;
    }
    for (const QChar character : a_key)
    {
        // Within this range toLatin1 turns each character into exactly one byte, so the length
        // checked above is also the byte length.
        if (character.unicode() < 0x20 || character.unicode() > 0x7E)
        {
            return false;
        }
    }
    return true;
}

} // namespace

const std::string& defaultSessionKey()
{
    // Built once, so the returned reference stays valid between calls.
    static const std::string key("ZOVSESSION");
    return key;
}

const char* sessionKeySettingName()
{
    return "DfuSessionKey";
}

std::string sessionKey()
{
    const QSettings settings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
    const QVariant value = settings.value(QLatin1String(sessionKeySettingName()));
    if (!value.isValid())
    {
        return defaultSessionKey();
    }
    const QString key = value.toString();
    if (!isWellFormed(key))
    {
        return defaultSessionKey();
    }
    return key.toLatin1().toStdString();
}

} // namespace dfu_cic
} // namespace qx_usb
