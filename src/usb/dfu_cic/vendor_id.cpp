#include "usb/dfu_cic/vendor_id.h"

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
    bool ok = false;
    // Base 0: "0x1234" and "4660" both read.
    const uint number = value.toString().trimmed().toUInt(&ok, 0);
    if (!ok || number == 0 || number > 0xFFFF)
    {
        return defaultVendorId();
    }
    return static_cast<std::uint16_t>(number);
}

} // namespace dfu_cic
} // namespace qx_usb
