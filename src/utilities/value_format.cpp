/*
 * Turns versions, times, angles, temperatures and small integers into display text, and text into
 * fixed-length byte fields and back. Text meant for users goes through the translator and the
 * default locale, while valueToString and stringToValue use the classic locale, so their result
 * does not depend on user settings. formatTemperature converts first and rounds afterwards; the
 * 8-bit toString and fromString go through int or unsigned int.
 */
#include "utilities/value_format.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace NUtilities
{

namespace
{

// Half up (towards plus infinity), also for negative values, then held to
// the signed 32-bit range so a wild reading cannot overflow the cast.
qint32 roundHalfUp(double a_dValue)
{
    // Infinity skips the rounding, since the negative branch would compute infinity minus infinity
    // and end as 0 instead of at the range end.
    double dRounded = a_dValue;
    if (std::isinf(a_dValue))
    {
        // held at the range ends below
    }
    else if (a_dValue >= 0.0)
    {
        dRounded = std::trunc(a_dValue + 0.5);
    }
    else
    {
        // dBase lies below the value, so the remainder is positive and trunc acts as floor on it.
        // For -2.5 the base is -3 and trunc(0.5 + 0.5) is 1, giving -2; for -2.6 trunc(0.4 + 0.5)
        // is 0, giving -3.
        const double dBase = std::trunc(a_dValue - 1.0);
        dRounded = dBase + std::trunc(a_dValue - dBase + 0.5);
    }
    // NaN passes both range checks below, so it has to be caught before the cast.
    if (std::isnan(dRounded))
        return 0;
    if (dRounded >= static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (dRounded <= static_cast<double>(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(dRounded);
}

QVector<quint8> toFixedBytes(const char* a_pcData, int a_iSize, quint32 a_ui32Length)
{
    // QVector sizes are int, so a longer length gives an empty field, as length 0 does.
    if (a_ui32Length == 0 || a_ui32Length > static_cast<quint32>(std::numeric_limits<int>::max()))
        return QVector<quint8>();
    QVector<quint8> oField(static_cast<int>(a_ui32Length), 0);
    // Longer sources are cut and shorter ones leave zeros: "ABC" gives 41 42 in a field of 2 and
    // 41 42 43 00 00 in a field of 5 (hex).
    const int iCopy = qMin(a_iSize, oField.size());
    if (iCopy > 0)
        std::memcpy(oField.data(), a_pcData, static_cast<size_t>(iCopy));
    return oField;
}

} // namespace

QString formatVersion(quint64 a_ui64Version)
{
    if (a_ui64Version == 0)
        return QCoreApplication::translate("QCoreApplication", "not available");
    // 0x0102000300000004 gives 1.2.3.4.
    return QString("%1.%2.%3.%4")
        .arg(static_cast<uint>((a_ui64Version >> 56) & 0xFFu))
        .arg(static_cast<uint>((a_ui64Version >> 48) & 0xFFu))
        .arg(static_cast<uint>((a_ui64Version >> 32) & 0xFFFFu))
        .arg(static_cast<uint>(a_ui64Version & 0xFFFFFFFFu));
}

QString formatShortVersion(quint32 a_ui32Version)
{
    // The middle part is 16 bits wide: 0x01000203 gives 1.2.3.
    return QString("%1.%2.%3")
        .arg((a_ui32Version >> 24) & 0xFFu)
        .arg((a_ui32Version >> 8) & 0xFFFFu)
        .arg(a_ui32Version & 0xFFu);
}

QString formatTime(quint64 a_ui64Microseconds)
{
    // Each unit is cut, not rounded: 3723004005 microseconds give 1:02:03.004 and the last 5 are
    // dropped.
    const quint64 ui64Milliseconds = (a_ui64Microseconds / 1000u) % 1000u;
    const quint64 ui64Seconds = (a_ui64Microseconds / 1000000u) % 60u;
    const quint64 ui64Minutes = (a_ui64Microseconds / 60000000u) % 60u;
    const quint32 ui32Hours = static_cast<quint32>(a_ui64Microseconds / 3600000000u);

    const QString oFormat = QCoreApplication::translate("QCoreApplication", "%1:%2:%3.%4",
        "time format hours, minutes, seconds (hours are formatted using the locale's group separator, "
        "i.e. 12.345.678 or 12,345,678)");
    return oFormat.arg(QLocale().toString(static_cast<uint>(ui32Hours)))
        .arg(QString("%1").arg(static_cast<uint>(ui64Minutes), 2, 10, QChar('0')))
        .arg(QString("%1").arg(static_cast<uint>(ui64Seconds), 2, 10, QChar('0')))
        .arg(QString("%1").arg(static_cast<uint>(ui64Milliseconds), 3, 10, QChar('0')));
}

QString formatAngle(double a_dAngle, int a_iDecimals, bool a_bTdcNotation)
{
    // Zero counts as not negative and gets ATDC or RET.
    const bool bAdvance = a_dAngle < 0.0;
    QString oDirection;
    if (bAdvance)
        oDirection = a_bTdcNotation ? QCoreApplication::translate("QCoreApplication", "BTDC")
                                    : QCoreApplication::translate("QCoreApplication", "ADV");
    else
        oDirection = a_bTdcNotation ? QCoreApplication::translate("QCoreApplication", "ATDC")
                                    : QCoreApplication::translate("QCoreApplication", "RET");
    // The direction word replaces the sign: -12.5 with one decimal reads 12.5 BTDC in an English
    // locale.
    const double dMagnitude = bAdvance ? -a_dAngle : a_dAngle;
    return QLocale().toString(dMagnitude, 'f', a_iDecimals) + QLatin1Char(' ') + oDirection;
}

QString formatTemperature(double a_dCelsius, int a_iUnit, double a_dMaxValid)
{
    // The limit is in Celsius, whatever the output unit. The comparison is negated so that NaN,
    // for which every ordering test is false, also ends here.
    if (!(a_dMaxValid >= a_dCelsius))
        return QCoreApplication::translate("QCoreApplication", "error",
            "invalid temperature in formatTemperature (i.e. sensor failure)");
    // 36.6 degrees in Fahrenheit are 97.88 and shown as 98.
    return QLocale().toString(roundHalfUp(convertTemperature(a_dCelsius, a_iUnit)));
}

double convertTemperature(double a_dCelsius, int a_iUnit)
{
    switch (a_iUnit)
    {
    case E_TEMPERATUREUNIT_CELSIUS:
        return a_dCelsius;
    case E_TEMPERATUREUNIT_KELVIN:
        return celsiusToKelvin(a_dCelsius);
    case E_TEMPERATUREUNIT_FAHRENHEIT:
        return celsiusToFahrenheit(a_dCelsius);
    // An unknown unit yields 0.0, which formatTemperature shows as 0.
    default:
        return 0.0;
    }
}

double celsiusToKelvin(double a_dCelsius)
{
    return 273.15 + a_dCelsius;
}

double celsiusToFahrenheit(double a_dCelsius)
{
    return 1.8 * a_dCelsius + 32.0;
}

QVector<quint8> stringToFixedBytes(const QString& a_roText, quint32 a_ui32Length)
{
    // Latin-1 takes one byte per character, so the field length is also the number of characters
    // that fit.
    const QByteArray oLatin1 = a_roText.toLatin1();
    return toFixedBytes(oLatin1.constData(), oLatin1.size(), a_ui32Length);
}

QVector<quint8> bytesToFixedBytes(const QByteArray& a_roBytes, quint32 a_ui32Length)
{
    return toFixedBytes(a_roBytes.constData(), a_roBytes.size(), a_ui32Length);
}

QByteArray bytesUntilNul(const QVector<quint8>& a_roField)
{
    int iLength = 0;
    // The size is tested first, so a field without a zero byte is returned whole and not read past
    // its end.
    while (iLength < a_roField.size() && a_roField.at(iLength) != 0)
        ++iLength;
    return QByteArray(reinterpret_cast<const char*>(a_roField.constData()), iLength);
}

template <typename T>
QString valueToString(T a_tValue)
{
    std::ostringstream oStream;
    oStream.imbue(std::locale::classic());
    oStream.precision(10);
    oStream << a_tValue;
    return QString::fromUtf8(oStream.str().c_str());
}

template <typename T>
bool stringToValue(const QString& a_roText, T& a_rtValue)
{
    const QByteArray oLatin1 = a_roText.toLatin1();
    // Only the bytes before the first zero byte count.
    std::istringstream oStream(std::string(oLatin1.constData()));
    oStream.imbue(std::locale::classic());
    // Leading white space is skipped and reading stops at the first character that does not fit:
    // "12abc" gives 12 and counts as success.
    oStream >> a_rtValue;
    return !(oStream.fail() || oStream.bad());
}

// The template bodies are in this source file, so another type needs a line here and an extern
// line in the header.
template QString valueToString<int>(int);
template QString valueToString<unsigned int>(unsigned int);
template bool stringToValue<int>(const QString&, int&);
template bool stringToValue<unsigned int>(const QString&, unsigned int&);

QString toString(quint8 a_ui8Value)
{
    // Widened first, because a stream writes an 8-bit integer as a character: 65 would come out as
    // A.
    return valueToString<unsigned int>(a_ui8Value);
}

QString toString(qint8 a_i8Value)
{
    return valueToString<int>(a_i8Value);
}

bool fromString(const QString& a_roText, quint8& a_rui8Value)
{
    int iValue = 0;
    const bool bOk = stringToValue<int>(a_roText, iValue);
    // The cast turns negative numbers into large ones, so one comparison refuses both -1 and 256.
    // Text without a number leaves 0 in iValue, so the target becomes 0 and the result is false.
    if (static_cast<quint32>(iValue) > 255u)
        return false;
    a_rui8Value = static_cast<quint8>(iValue);
    return bOk;
}

bool fromString(const QString& a_roText, qint8& a_ri8Value)
{
    // Read signed so that every text toString(qint8) writes comes back, and
    // refuse what does not fit instead of keeping its low byte.
    int iValue = 0;
    const bool bOk = stringToValue<int>(a_roText, iValue);
    if (iValue < -128 || iValue > 127)
        return false;
    a_ri8Value = static_cast<qint8>(iValue);
    return bOk;
}

} // namespace NUtilities
