#include "usb/dfu_cic/vendor_id.h"

#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace qx_usb
{
namespace dfu_cic
{

std::uint16_t defaultVendorId()
{
    // The one place of the built-in value.
    return 0xF0E1;
}

const char* vendorIdSettingName()
{
    return "UsbVendorId";
}

std::uint16_t vendorId()
{
    const QSettings settings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
    const QVariant value = settings.value(QLatin1String(vendorIdSettingName()));
    if (!value.isValid())
    {
        return defaultVendorId();
    }
    // Decimal digits, or hexadecimal digits behind "0x"; nothing else (a
    // leading zero does not make octal, nor does a sign or a second prefix
    // pass). Not static: the connection thread and the GUI thread both ask.
    const QRegularExpression form(QStringLiteral("^(?:0[xX]([0-9A-Fa-f]+)|([0-9]+))$"));
    const QRegularExpressionMatch match = form.match(value.toString().trimmed());
    bool ok = false;
    uint number = 0;
    if (match.hasMatch())
    {
        number = match.capturedRef(1).isEmpty() ? match.capturedRef(2).toUInt(&ok, 10)
                                                 : match.capturedRef(1).toUInt(&ok, 16);
    }
    if (!ok || number == 0 || number > 0xFFFF)
    {
        return defaultVendorId();
    }
    return static_cast<std::uint16_t>(number);
}

} // namespace dfu_cic
} // namespace qx_usb
