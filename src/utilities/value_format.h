#ifndef QFT_UTILITIES_VALUE_FORMAT_H
#define QFT_UTILITIES_VALUE_FORMAT_H

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace NUtilities
{

// Unit selector of convertTemperature and formatTemperature (a plain int).
enum ETemperatureUnit
{
    E_TEMPERATUREUNIT_CELSIUS = 0,
    E_TEMPERATUREUNIT_KELVIN = 1,
    E_TEMPERATUREUNIT_FAHRENHEIT = 2
};

// Packed version: bits 63-56 major, 55-48 minor, 47-32 build, 31-0
// revision; 0 means no version is known.
QString formatVersion(quint64 a_ui64Version);
// Packed short version: bits 31-24, 23-8 and 7-0.
QString formatShortVersion(quint32 a_ui32Version);

// Elapsed microseconds as hours:minutes:seconds.milliseconds; the hours
// carry the default locale's group separator.
QString formatTime(quint64 a_ui64Microseconds);
// Magnitude of a crank angle in the default locale and its direction word
// (before top dead centre for negative angles).
QString formatAngle(double a_dAngle, int a_iDecimals, bool a_bTdcNotation);
// The reading converted to the unit and rounded half up, or "error" when
// it lies above a_dMaxValid (or is not a number).
QString formatTemperature(double a_dCelsius, int a_iUnit, double a_dMaxValid);

double convertTemperature(double a_dCelsius, int a_iUnit);
double celsiusToKelvin(double a_dCelsius);
double celsiusToFahrenheit(double a_dCelsius);

// Fixed-length byte fields: exactly a_ui32Length bytes, zero-filled behind
// the copied ones; no terminating zero when the source fills the field.
QVector<quint8> stringToFixedBytes(const QString& a_roText, quint32 a_ui32Length);
QVector<quint8> bytesToFixedBytes(const QByteArray& a_roBytes, quint32 a_ui32Length);
QByteArray bytesUntilNul(const QVector<quint8>& a_roField);

QString toString(quint8 a_ui8Value);
QString toString(qint8 a_i8Value);
// Read one decimal number; false (target unchanged) when it does not fit.
bool fromString(const QString& a_roText, quint8& a_rui8Value);
bool fromString(const QString& a_roText, qint8& a_ri8Value);

// Classic-locale stream conversions, instantiated for int and unsigned int.
template <typename T>
QString valueToString(T a_tValue);
template <typename T>
bool stringToValue(const QString& a_roText, T& a_rtValue);

extern template QString valueToString<int>(int);
extern template QString valueToString<unsigned int>(unsigned int);
extern template bool stringToValue<int>(const QString&, int&);
extern template bool stringToValue<unsigned int>(const QString&, unsigned int&);

} // namespace NUtilities

#endif
