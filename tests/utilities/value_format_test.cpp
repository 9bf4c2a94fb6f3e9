/*
 * Pins down how NUtilities turns versions, times, angles, temperatures and 8-bit numbers into
 * text, and how strings and byte arrays become byte vectors of a fixed size. The time, angle and
 * temperature cases run from tables, once under an English and once under a German locale, since
 * group separators and decimal signs differ between them. CLocaleScope holds the locale for a
 * block, so an expectation has to be evaluated while the scope object is alive. The last test
 * installs a recording translator and takes it out again, because the other tests expect the plain
 * untranslated words.
 */
#include "utilities/value_format.h"

#include "test_helpers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace NUtilities;

namespace
{

// Puts the parts into one 64-bit value: major in bits 56 to 63, minor in 48 to 55, build in 32 to
// 47 and revision in 0 to 31. Nothing is masked, so a part wider than its field would run into the
// next one. For 10, 11, 255, 1000 the result is 0x0A0B00FF000003E8.
quint64 packVersion(quint64 a_ui64Major, quint64 a_ui64Minor, quint64 a_ui64Build, quint64 a_ui64Revision)
{
    return (a_ui64Major << 56) | (a_ui64Minor << 48) | (a_ui64Build << 32) | a_ui64Revision;
}

const quint64 s_ui64MicrosPerHour = 3600000000ull;

} // namespace

// Only a value that is 0 as a whole means that there is no version. One nonzero part is enough to
// print all four, so 1 gives 0.0.0.1.
TEST(FormatVersion, PlainDecimalPartsAndNoVersionText)
{
    CLocaleScope oLocale(CLocaleScope::german());
    EXPECT_EQ(formatVersion(0), QString("not available"));
    EXPECT_EQ(formatVersion(packVersion(10, 11, 255, 1000)), QString("10.11.255.1000"));
    // No group separators, even for the widest parts in a grouping locale.
    EXPECT_EQ(formatVersion(packVersion(255, 255, 65535, 4294967295u)), QString("255.255.65535.4294967295"));
    EXPECT_EQ(formatVersion(1), QString("0.0.0.1"));

    // The short form has parts of 8, 16 and 8 bits. In 0x01020304 the middle part is 0x0203, that
    // is 2 * 256 + 3 = 515. Unlike the long form, 0 is printed as numbers here.
    EXPECT_EQ(formatShortVersion(0x01020304u), QString("1.515.4"));
    EXPECT_EQ(formatShortVersion(0), QString("0.0.0"));
    EXPECT_EQ(formatShortVersion(0xFFFFFFFFu), QString("255.65535.255"));
}

// Minutes and seconds are padded to two digits and milliseconds to three, while hours take the
// width they need. For 3723004005 microseconds, 3600 s make one hour and 120 s two minutes, then 3
// s and 4 ms remain; the last 5 microseconds are cut, not rounded.
TEST(FormatTime, FieldsAndLocaleGroupedHours)
{
    struct TCase
    {
        quint64 ui64Micros;
        const char* pcEnglish;
        const char* pcGerman;
    };
    // In the last row 18446744073709551615 microseconds are 5124095576 whole hours, and taking off
    // 4294967296 (2 to the power of 32) leaves 829128280. The rest of 109551615 microseconds gives
    // 01:49.551, so the wrap does not touch the smaller fields.
    const TCase aoCases[] = {
        {0, "0:00:00.000", "0:00:00.000"},
        {999, "0:00:00.000", "0:00:00.000"}, // below a millisecond is dropped
        {3723004005ull, "1:02:03.004", "1:02:03.004"},
        {86399999999ull, "23:59:59.999", "23:59:59.999"},
        {4000 * s_ui64MicrosPerHour, "4,000:00:00.000", "4.000:00:00.000"},
        // Hours are held in 32 bits: the largest count wraps.
        {std::numeric_limits<quint64>::max(), "829,128,280:01:49.551", "829.128.280:01:49.551"},
    };
    for (const TCase& roCase : aoCases)
    {
        {
            // The inner braces end this locale scope before the German one begins, so the two
            // never overlap.
            CLocaleScope oLocale(CLocaleScope::english());
            EXPECT_EQ(formatTime(roCase.ui64Micros), QString(roCase.pcEnglish)) << roCase.ui64Micros;
        }
        {
            CLocaleScope oLocale(CLocaleScope::german());
            EXPECT_EQ(formatTime(roCase.ui64Micros), QString(roCase.pcGerman)) << roCase.ui64Micros;
        }
    }
}

// The sign is not printed but chooses the word: a negative angle gives BTDC or ADV, any other ATDC
// or RET, with the flag selecting the pair. Zero therefore counts as positive.
TEST(FormatAngle, MagnitudeAndDirectionWord)
{
    struct TCase
    {
        double dAngle;
        int iDecimals;
        bool bTdc;
        const char* pcEnglish;
        const char* pcGerman;
    };
    // The number of decimals is fixed, so 0.0 keeps its ".0". With no decimals 1234.5 becomes
    // 1,235: the tie is rounded away from zero, where rounding to even would give 1,234.
    const TCase aoCases[] = {
        {-12.5, 1, true, "12.5 BTDC", "12,5 BTDC"},
        {-12.5, 1, false, "12.5 ADV", "12,5 ADV"},
        {0.0, 1, true, "0.0 ATDC", "0,0 ATDC"},
        {7.25, 2, false, "7.25 RET", "7,25 RET"},
        {1234.5, 0, true, "1,235 ATDC", "1.235 ATDC"},
    };
    for (const TCase& roCase : aoCases)
    {
        {
            CLocaleScope oLocale(CLocaleScope::english());
            EXPECT_EQ(formatAngle(roCase.dAngle, roCase.iDecimals, roCase.bTdc), QString(roCase.pcEnglish));
        }
        {
            CLocaleScope oLocale(CLocaleScope::german());
            EXPECT_EQ(formatAngle(roCase.dAngle, roCase.iDecimals, roCase.bTdc), QString(roCase.pcGerman));
        }
    }
}

// The limit is compared with the Celsius reading, before conversion: 100 degrees under a limit of
// 150 is accepted although it prints as 212 in Fahrenheit. A NaN as reading or as limit gives the
// error text.
TEST(FormatTemperature, ConvertsRoundsHalfUpAndRejectsInvalidReadings)
{
    const double dNan = std::numeric_limits<double>::quiet_NaN();
    const double dInf = std::numeric_limits<double>::infinity();
    struct TCase
    {
        double dCelsius;
        int iUnit;
        double dMaxValid;
        const char* pcEnglish;
        const char* pcGerman;
    };
    // Half up means the next whole number at or below value + 0.5: -2.5 gives -2, but -2.6 gives
    // floor(-2.1) = -3, and -0.5 gives 0 without a minus sign. The unknown unit 7 is no error; it
    // converts to 0 and prints as such.
    const TCase aoCases[] = {
        {25.0, E_TEMPERATUREUNIT_KELVIN, 150.0, "298", "298"},
        {100.0, E_TEMPERATUREUNIT_FAHRENHEIT, 150.0, "212", "212"},
        {150.0, E_TEMPERATUREUNIT_CELSIUS, 150.0, "150", "150"}, // the limit itself is valid
        {150.5, E_TEMPERATUREUNIT_CELSIUS, 150.0, "error", "error"},
        {2.5, E_TEMPERATUREUNIT_CELSIUS, 100.0, "3", "3"},
        {-2.5, E_TEMPERATUREUNIT_CELSIUS, 100.0, "-2", "-2"},
        {-2.6, E_TEMPERATUREUNIT_CELSIUS, 100.0, "-3", "-3"},
        {-0.5, E_TEMPERATUREUNIT_CELSIUS, 100.0, "0", "0"},
        {20.0, 7, 100.0, "0", "0"},
        {1234.0, E_TEMPERATUREUNIT_CELSIUS, 5000.0, "1,234", "1.234"},
        {dNan, E_TEMPERATUREUNIT_CELSIUS, 100.0, "error", "error"},
        {20.0, E_TEMPERATUREUNIT_CELSIUS, dNan, "error", "error"},
        // Out of the 32-bit range: held at its ends instead of overflowing.
        {1e12, E_TEMPERATUREUNIT_CELSIUS, dInf, "2,147,483,647", "2.147.483.647"},
        {-dInf, E_TEMPERATUREUNIT_CELSIUS, 0.0, "-2,147,483,648", "-2.147.483.648"},
    };
    for (const TCase& roCase : aoCases)
    {
        {
            CLocaleScope oLocale(CLocaleScope::english());
            EXPECT_EQ(formatTemperature(roCase.dCelsius, roCase.iUnit, roCase.dMaxValid), QString(roCase.pcEnglish))
                << roCase.dCelsius;
        }
        {
            CLocaleScope oLocale(CLocaleScope::german());
            EXPECT_EQ(formatTemperature(roCase.dCelsius, roCase.iUnit, roCase.dMaxValid), QString(roCase.pcGerman))
                << roCase.dCelsius;
        }
    }
}

// An unit outside the known ones gives exactly 0.0, hence the plain EXPECT_EQ there. The converted
// values are compared with EXPECT_DOUBLE_EQ, because sums such as 37 * 1.8 + 32 need not hit the
// nearest double to 98.6.
TEST(ConvertTemperature, UnitsAndUnknownUnit)
{
    EXPECT_DOUBLE_EQ(convertTemperature(21.5, E_TEMPERATUREUNIT_CELSIUS), 21.5);
    EXPECT_DOUBLE_EQ(convertTemperature(0.0, E_TEMPERATUREUNIT_KELVIN), 273.15);
    EXPECT_DOUBLE_EQ(convertTemperature(-273.15, E_TEMPERATUREUNIT_KELVIN), 0.0);
    EXPECT_DOUBLE_EQ(convertTemperature(-40.0, E_TEMPERATUREUNIT_FAHRENHEIT), -40.0);
    EXPECT_DOUBLE_EQ(convertTemperature(37.0, E_TEMPERATUREUNIT_FAHRENHEIT), 98.6);
    EXPECT_EQ(convertTemperature(37.0, 3), 0.0);
    EXPECT_EQ(convertTemperature(37.0, -1), 0.0);
    EXPECT_DOUBLE_EQ(celsiusToKelvin(100.0), 373.15);
    EXPECT_DOUBLE_EQ(celsiusToFahrenheit(100.0), 212.0);
}

// The result has exactly the requested size: longer input is cut, shorter input is filled with
// zeros, and size 0 gives an empty vector. No terminator is reserved, so "ABCDE" cut to 3 ends in
// 0x43.
TEST(FixedBytes, PadsCutsAndStopsAtNul)
{
    EXPECT_EQ(stringToFixedBytes("AB", 4), (QVector<quint8> {0x41, 0x42, 0x00, 0x00}));
    EXPECT_EQ(stringToFixedBytes("ABCDE", 3), (QVector<quint8> {0x41, 0x42, 0x43}));
    EXPECT_TRUE(stringToFixedBytes("AB", 0).isEmpty());
    EXPECT_EQ(stringToFixedBytes("", 2), (QVector<quint8> {0x00, 0x00}));
    // Latin-1 bytes; a character outside Latin-1 becomes a question mark.
    EXPECT_EQ(stringToFixedBytes(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC"), 3), (QVector<quint8> {0xE9, '?', 0x00}));

    // Raw bytes may contain zeros, and the one in the middle must survive. The explicit length is
    // needed here, as QByteArray would otherwise end the literal at that zero.
    EXPECT_EQ(bytesToFixedBytes(QByteArray("\x01\x00\x02", 3), 5), (QVector<quint8> {0x01, 0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(bytesToFixedBytes(QByteArray("\x01\x02\x03", 3), 2), (QVector<quint8> {0x01, 0x02}));
    EXPECT_TRUE(bytesToFixedBytes(QByteArray("\x01", 1), 0).isEmpty());

    // The reverse direction ends at the first zero or at the end of the vector, whichever comes
    // first, so a full field without a terminator is read completely and 0x43 behind the zero is
    // ignored.
    EXPECT_EQ(bytesUntilNul(QVector<quint8> {0x41, 0x42, 0x00, 0x43}), QByteArray("AB"));
    EXPECT_EQ(bytesUntilNul(QVector<quint8> {0x41, 0x42}), QByteArray("AB"));
    EXPECT_TRUE(bytesUntilNul(QVector<quint8> {}).isEmpty());
    EXPECT_TRUE(bytesUntilNul(QVector<quint8> {0x00, 0x41}).isEmpty());
}

// qint8 and quint8 are character types in C++, so streaming them directly would write one
// character instead of digits. The casts choose the 8-bit overloads, and the range ends show that
// the sign is kept.
TEST(Int8Text, ToStringWritesEveryValue)
{
    EXPECT_EQ(NUtilities::toString(quint8(0)), QString("0"));
    EXPECT_EQ(NUtilities::toString(quint8(255)), QString("255"));
    EXPECT_EQ(NUtilities::toString(qint8(-128)), QString("-128"));
    EXPECT_EQ(NUtilities::toString(qint8(127)), QString("127"));
    {
        // Classic locale whatever the default: no grouping.
        CLocaleScope oLocale(CLocaleScope::german());
        EXPECT_EQ(valueToString<int>(-1234567), QString("-1234567"));
        EXPECT_EQ(valueToString<unsigned int>(4000000000u), QString("4000000000"));
    }
}

// There are three outcomes. A number in range is stored and gives true, text without a number
// stores 0 and gives false, and a number out of range gives false without touching the target.
// Characters after the number are ignored.
TEST(Int8Text, FromStringReadsInRangeAndRefusesTheRest)
{
    struct TCase
    {
        const char* pcText;
        bool bResult;
        int iStored; // -1000: target left unchanged
    };
    // A marker outside both 8-bit ranges, so it cannot be mistaken for a stored value.
    const int iUnchanged = -1000;
    const TCase aoUnsigned[] = {
        {" 42", true, 42},
        {"0", true, 0},
        {"255", true, 255},
        {"256", false, iUnchanged},
        {"300", false, iUnchanged},
        {"-1", false, iUnchanged},
        {"", false, 0},
        {"abc", false, 0},
        {"12abc", true, 12},
        {"99999999999", false, iUnchanged}, // beyond int: largest value, refused
    };
    for (const TCase& roCase : aoUnsigned)
    {
        // No row expects 77 to be stored, so finding it afterwards proves that the target was left
        // alone. The signed loop uses 33 in the same way.
        quint8 ui8Value = 77;
        EXPECT_EQ(fromString(QString(roCase.pcText), ui8Value), roCase.bResult) << roCase.pcText;
        EXPECT_EQ(int(ui8Value), roCase.iStored == iUnchanged ? 77 : roCase.iStored) << roCase.pcText;
    }

    const TCase aoSigned[] = {
        {"-128", true, -128},
        {"127", true, 127},
        {"-5", true, -5},
        {" +17", true, 17},
        {"200", false, iUnchanged}, // not -56
        {"128", false, iUnchanged},
        {"-129", false, iUnchanged},
        {"255", false, iUnchanged},
        {"", false, 0},
        {"-7x", true, -7},
    };
    for (const TCase& roCase : aoSigned)
    {
        qint8 i8Value = 33;
        EXPECT_EQ(fromString(QString(roCase.pcText), i8Value), roCase.bResult) << roCase.pcText;
        EXPECT_EQ(int(i8Value), roCase.iStored == iUnchanged ? 33 : roCase.iStored) << roCase.pcText;
    }

    // Every text toString writes comes back.
    for (int i = -128; i <= 127; ++i)
    {
        // The loop counts in int because an 8-bit counter could never pass 127 and the loop would
        // not end. The target starts at 0, and the returned value is checked against i, not just
        // the success flag.
        qint8 i8Value = 0;
        ASSERT_TRUE(fromString(NUtilities::toString(qint8(i)), i8Value));
        ASSERT_EQ(int(i8Value), i);
    }
    for (int i = 0; i <= 255; ++i)
    {
        quint8 ui8Value = 0;
        ASSERT_TRUE(fromString(NUtilities::toString(quint8(i)), ui8Value));
        ASSERT_EQ(int(ui8Value), i);
    }
}

// Reading ends at an embedded NUL, so "12", NUL, "34" gives 12 and not 1234. Leading white space
// is skipped, and a failed read overwrites the old value 5 with 0.
TEST(StringToValue, StopsAtNulAndReportsFailures)
{
    unsigned int uiValue = 5;
    EXPECT_TRUE(stringToValue<unsigned int>(QString("12") + QChar(0) + QString("34"), uiValue));
    EXPECT_EQ(uiValue, 12u);
    int iValue = 5;
    EXPECT_FALSE(stringToValue<int>(QString("x1"), iValue));
    EXPECT_EQ(iValue, 0);
    EXPECT_TRUE(stringToValue<int>(QString("\t-42 rest"), iValue));
    EXPECT_EQ(iValue, -42);
}

// The translator answers words with a bracketed form, so brackets in a result prove that the word
// was looked up in the context given to the translator.
TEST(ValueFormatTranslation, WordsGoThroughTheApplicationContext)
{
    CRecordingTranslator oTranslator("QCoreApplication");
    ASSERT_TRUE(QCoreApplication::installTranslator(&oTranslator));
    CLocaleScope oLocale(CLocaleScope::english());

    EXPECT_EQ(formatVersion(0), QString("[not available]"));
    EXPECT_EQ(formatAngle(-1.0, 0, true), QString("1 [BTDC]"));
    EXPECT_EQ(formatAngle(-1.0, 0, false), QString("1 [ADV]"));
    EXPECT_EQ(formatAngle(1.0, 0, true), QString("1 [ATDC]"));
    EXPECT_EQ(formatAngle(1.0, 0, false), QString("1 [RET]"));
    EXPECT_EQ(formatTemperature(200.0, 0, 100.0), QString("[error]"));
    // Drops the lookups made by the words above, so that what is recorded next comes from
    // formatTime. Its result shows no brackets, which leaves the recorded lookups as the only
    // proof that the pattern is translatable.
    oTranslator.m_oLookups.clear();
    EXPECT_EQ(formatTime(3723004005ull), QString("1:02:03.004"));
    QCoreApplication::removeTranslator(&oTranslator);

    // Without this flag the loop would pass unnoticed if the pattern had never been looked up,
    // since the checks inside it run only on a match.
    bool bSeenTimeFormat = false;
    for (const CRecordingTranslator::TLookup& roLookup : oTranslator.m_oLookups)
    {
        if (roLookup.oSource == QString("%1:%2:%3.%4"))
        {
            bSeenTimeFormat = true;
            EXPECT_EQ(roLookup.oContext, QString("QCoreApplication"));
            EXPECT_TRUE(roLookup.oDisambiguation.startsWith("time format hours, minutes, seconds"));
        }
    }
    EXPECT_TRUE(bSeenTimeFormat);
}
