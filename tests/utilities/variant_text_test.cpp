/*
 * Checks the text form of CVariant in both directions: values become a type code followed by
 * blank-separated fields, and such texts become values again. A table of factories and expected
 * texts drives the main round trip, and the later tests take hand-written texts to pin down
 * narrowing, quoting, fixed-size text fields, malformed input and type names. Where bad input
 * should be reported, a message capture is set up before the first decode and cleared between
 * groups, so each check sees only the messages of its own group.
 */
#include "utilities/variant.h"

#include "common/message_capture.h"
#include "test_helpers.h"

#include <QTextStream>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{

// Pairs a factory with the exact text its variant must produce. The order of the entries matters,
// because one check below picks an entry by its index.
struct TTextCase
{
    std::function<CVariant()> fnMake;
    const char* pcText; // the typed text
};

// Both numbers are the largest their widths can hold, 2^64-1 and 2^32-1, so a detour through a
// signed or narrower type would change the text.
TErrorListEntry errorEntry(const char* a_pcText)
{
    TErrorListEntry oEntry;
    oEntry.value64 = 18446744073709551615ull;
    oEntry.value32 = 4294967295u;
    // strncpy fills the rest of the field with zeros after a short text, but writes no terminator
    // when the text is as long as the field or longer. Texts passed here must be shorter if they
    // are later read as C strings.
    std::strncpy(oEntry.text, a_pcText, sizeof(oEntry.text));
    return oEntry;
}

// The two 8-bit fields get different values, 255 and 3, so swapping them would show. In the text
// they stand on either side of the quoted string.
TAlarmLogEntry alarmEntry(const char* a_pcText)
{
    TAlarmLogEntry oEntry;
    oEntry.value64 = 12;
    oEntry.value8A = 255;
    oEntry.value8B = 3;
    oEntry.value16 = 65535;
    std::strncpy(oEntry.text, a_pcText, sizeof(oEntry.text));
    return oEntry;
}

std::vector<TTextCase> textCases()
{
    // Integer cases sit mostly at the ends of their ranges. Arrays write their element count
    // before the elements, so an empty one gives "18 0 " with a trailing blank, while an unknown
    // variant is the bare code "24" with no blank at all.
    return {
        {[] { CVariant o; o.setUI8(255); return o; }, "0 255"},
        {[] { CVariant o; o.setI8(-128); return o; }, "1 -128"},
        {[] { CVariant o; o.setUI16(65535); return o; }, "2 65535"},
        {[] { CVariant o; o.setI16(-32768); return o; }, "3 -32768"},
        {[] { CVariant o; o.setUI32(42); return o; }, "4 42"},
        {[] { CVariant o; o.setI32(-2147483647 - 1); return o; }, "5 -2147483648"},
        {[] { CVariant o; o.setUI64(18446744073709551615ull); return o; }, "6 18446744073709551615"},
        {[] { CVariant o; o.setI64(std::numeric_limits<qint64>::min()); return o; }, "7 -9223372036854775808"},
        {[] { CVariant o; o.setF32(1.5f); return o; }, "8 1.5"},
        {[] { CVariant o; o.setF64(-0.125); return o; }, "9 -0.125"},
        {[] { CVariant o; o.setF64(1e-07); return o; }, "9 1e-07"},
        {[] {
             // The text order differs from the order of assignment here: angle, then value2, then
             // value1, giving "-12.5 200 1".
             TFiringAngle oRecord;
             oRecord.angle = -12.5;
             oRecord.value1 = 1;
             oRecord.value2 = 200;
             CVariant o;
             o.setFiringAngle(oRecord);
             return o;
         },
            "10 -12.5 200 1"},
        {[] {
             // The number is written before the value, so 7 precedes 1500.25.
             TSpeedPoint oRecord;
             oRecord.value = 1500.25;
             oRecord.number = 7;
             CVariant o;
             o.setSpeedPoint(oRecord);
             return o;
         },
            "11 7 1500.25"},
        {[] { CVariant o; o.setErrorListEntry(errorEntry("Sensor \"A\" at C:\\")); return o; },
            "12 18446744073709551615 4294967295 \"Sensor \\\"A\\\" at C:\\\\\""},
        {[] { CVariant o; o.setUI64Array(QVector<quint64> {0, 18446744073709551615ull}); return o; },
            "13 2 0 18446744073709551615"},
        {[] { CVariant o; o.setF64Array(QVector<double> {0.5, -3}); return o; }, "14 2 0.5 -3"},
        {[] { CVariant o; o.setF32Array(QVector<float> {2.25f}); return o; }, "15 1 2.25"},
        {[] { CVariant o; o.setUI8Array(QVector<quint8> {0, 128, 255}); return o; }, "16 3 0 128 255"},
        {[] { CVariant o; o.setUI16Array(QVector<quint16> {65535}); return o; }, "17 1 65535"},
        {[] { CVariant o; o.setUI32Array(QVector<quint32> {1, 2, 3}); return o; }, "18 3 1 2 3"},
        {[] { return CVariant(CVariant::E_TYPE_UI32ARRAY, 2); }, "18 2 0 0"},
        {[] { CVariant o; o.setUI32Array(QVector<quint32>()); return o; }, "18 0 "},
        {[] {
             // The flag is written as a digit, so true ends the text with 1.
             TAsoAngle oRecord;
             oRecord.angle = 3.75;
             oRecord.value8 = 9;
             oRecord.value16 = 513;
             oRecord.flag = true;
             CVariant o;
             o.setAsoAngle(oRecord);
             return o;
         },
            "19 3.75 9 513 1"},
        {[] { CVariant o; o.setAlarmLogEntry(alarmEntry("two words")); return o; }, "20 12 255 \"two words\" 3 65535"},
        {[] {
             TTemperatureTimestamp oRecord;
             oRecord.temperature = -40.5f;
             oRecord.timestamp = 1234567890123ull;
             CVariant o;
             o.setTemperatureTimestamp(oRecord);
             return o;
         },
            "21 -40.5 1234567890123"},
        {[] { CVariant o; o.setDeviceId(CDeviceID(1, 515, 2)); return o; }, "22 1.515.2"},
        {[] { CVariant o; o.setVersionNumber(NFirmware::CVersion(1, 2, 3, 4)); return o; }, "23 1.2.3.4"},
        {[] { return CVariant(); }, "24"},
    };
}

} // namespace

TEST(VariantText, EveryTypeWritesItsTextAndReadsBack)
{
    // The text form does not depend on the default locale.
    CLocaleScope oLocale(CLocaleScope::german());
    // German formatting uses a decimal comma, so a conversion that followed the default locale
    // would give "8 1,5" instead of "8 1.5".
    for (const TTextCase& roCase : textCases())
    {
        const CVariant oValue = roCase.fnMake();
        const QString oText = oValue.encodeToString();
        EXPECT_EQ(oText, QString(roCase.pcText));

        const CVariant oBack = CVariant::decodeFromString(oText);
        EXPECT_EQ(oBack.getType(), oValue.getType()) << roCase.pcText;
        EXPECT_EQ(oBack.getCount(), oValue.getCount()) << roCase.pcText;
        // Encoding the decoded value again compares the contents of all types in one way, without
        // a getter for each.
        EXPECT_EQ(oBack.encodeToString(), oText);
        // The unknown type is left out because its text has no blank: indexOf gives -1, mid(0)
        // returns the whole "24", yet toString returns an empty string for it.
        if (oValue.getType() != CVariant::E_TYPE_UNKNOWN)
        {
            // toString is the encoded text without the code and its blank. For "18 0 " the blank
            // is at index 2, so mid(3) is empty, as expected for an empty array.
            EXPECT_EQ(oValue.toString(), oText.mid(oText.indexOf(' ') + 1));
        }
    }

    // Fields read back exactly, not only their text.
    const CVariant oError = CVariant::decodeFromString(textCases()[13].pcText);
    EXPECT_STREQ(oError.getErrorListEntry().text, "Sensor \"A\" at C:\\");
    EXPECT_EQ(CVariant::decodeFromString("22 1.515.2").getDeviceId(), CDeviceID(1, 515, 2));
    EXPECT_EQ(CVariant::decodeFromString("23 1.2.3.4").getVersionNumber(), NFirmware::CVersion(1, 2, 3, 4));
    EXPECT_EQ(CVariant::decodeFromString("4 42").getUI32(), 42u);
}

TEST(VariantText, NarrowFieldsKeepTheirLowByte)
{
    EXPECT_EQ(CVariant::decodeFromString("0 300").getUI8(), 44);
    EXPECT_EQ(CVariant::decodeFromString("1 200").getI8(), -56);
    EXPECT_EQ(CVariant::decodeFromString("1 -1").getI8(), -1);
    EXPECT_EQ(CVariant::decodeFromString("10 1 300 2").getFiringAngle().value2, 44);
    // The outer parts are bytes, so 257 becomes 1 and 258 becomes 2, while the middle part has 16
    // bits and keeps 65535.
    EXPECT_EQ(CVariant::decodeFromString("22 257.65535.258").getDeviceId(), CDeviceID(1, 65535, 2));
    EXPECT_TRUE(CVariant::decodeFromString("19 0 0 0 1").getAsoAngle().flag);
    // Being non-zero is not enough for the flag: 1 reads as true, but 2 reads as false.
    EXPECT_FALSE(CVariant::decodeFromString("19 0 0 0 2").getAsoAngle().flag);
}

TEST(VariantText, QuotedTextsEscapeQuotesAndBackslashes)
{
    const QString oQuote = QString("a\"b");
    EXPECT_EQ(CVariant::encodeTextValue(oQuote), QString("\"a\\\"b\""));
    EXPECT_EQ(CVariant::decodeTextValue(CVariant::encodeTextValue(oQuote)), oQuote);

    struct TCase
    {
        QString oText;
        QString oQuoted;
    };
    // The fourth case holds a backslash followed by the letter n, not a line break; it must come
    // back as those two characters. The last one goes through fromLatin1 because a lone E9 byte is
    // not valid UTF-8.
    const TCase aoCases[] = {
        {"", "\"\""},
        {"C:\\", "\"C:\\\\\""},
        {"\\\"", "\"\\\\\\\"\""},
        {"a\\nb", "\"a\\\\nb\""},
        {"two  blanks ", "\"two  blanks \""},
        {QString::fromLatin1("caf\xE9"), QString::fromLatin1("\"caf\xE9\"")},
    };
    for (const TCase& roCase : aoCases)
    {
        EXPECT_EQ(CVariant::encodeTextValue(roCase.oText), roCase.oQuoted);
        EXPECT_EQ(CVariant::decodeTextValue(roCase.oQuoted), roCase.oText);
        // Blanks in front check that the reader skips to the opening quote, and the number behind
        // checks that it stops right after the closing one.
        QString oStreamText = QString("  ") + roCase.oQuoted + QString(" 17");
        QTextStream oIn(&oStreamText, QIODevice::ReadOnly);
        EXPECT_EQ(CVariant::readTextValueFromStream(oIn), roCase.oText);
        int iNext = 0;
        oIn >> iNext;
        EXPECT_EQ(iNext, 17); // what follows the text is still there
    }

    // A text ending in a backslash no longer swallows the fields after it.
    TAlarmLogEntry oAlarm = alarmEntry("C:\\");
    CVariant oValue;
    oValue.setAlarmLogEntry(oAlarm);
    const TAlarmLogEntry oBack = CVariant::decodeFromString(oValue.encodeToString()).getAlarmLogEntry();
    EXPECT_STREQ(oBack.text, "C:\\");
    EXPECT_EQ(oBack.value8B, 3);
    EXPECT_EQ(oBack.value16, 65535);

    // An unknown escape is kept as it stands.
    QString oOld("\"a\\xb\"");
    QTextStream oIn(&oOld, QIODevice::ReadOnly);
    EXPECT_EQ(CVariant::readTextValueFromStream(oIn), QString("a\\xb"));
    EXPECT_EQ(CVariant::decodeTextValue("\"a\\xb\""), QString("a\\xb"));
}

TEST(VariantText, TextFieldsAreCutOrPaddedToTheirSize)
{
    // The field holds 80 characters, so 20 of these 100 must be dropped.
    const QString oLong(100, QChar('x'));
    const QString oText = QString("12 1 2 ") + CVariant::encodeTextValue(oLong);
    const TErrorListEntry oEntry = CVariant::decodeFromString(oText).getErrorListEntry();
    // The length is passed explicitly because the full field has no terminator; reading it as a C
    // string would run past its end.
    EXPECT_EQ(std::string(oEntry.text, sizeof(oEntry.text)), std::string(80, 'x'));
    // A full field without a zero byte writes all 80 characters.
    CVariant oValue;
    oValue.setErrorListEntry(oEntry);
    EXPECT_EQ(oValue.toString(), QString("1 2 ") + CVariant::encodeTextValue(QString(80, QChar('x'))));

    const TAlarmLogEntry oShort = CVariant::decodeFromString("20 1 2 \"ab\" 3 4").getAlarmLogEntry();
    EXPECT_STREQ(oShort.text, "ab");
    // Indexes 0 and 1 hold "ab"; everything behind them must be zero, not just the first byte.
    for (size_t i = 2; i < sizeof(oShort.text); ++i)
        EXPECT_EQ(oShort.text[i], 0);
}

TEST(VariantText, MalformedTextsAreReportedAndBounded)
{
    NTestSupport::CMessageCapture oCapture;

    const CVariant oUnknownCode = CVariant::decodeFromString("99");
    EXPECT_EQ(oUnknownCode.getType(), CVariant::E_TYPE_UNKNOWN);
    EXPECT_EQ(CVariant::decodeFromString("-1 5").getType(), CVariant::E_TYPE_UNKNOWN);
    EXPECT_EQ(CVariant::decodeFromString("").getType(), CVariant::E_TYPE_UNKNOWN);
    // This one is an ASSERT because the at() calls below need the messages to exist.
    ASSERT_EQ(oCapture.messages().size(), 3);
    EXPECT_EQ(oCapture.messages().at(0), QString("CVariant::decodeFromString: unknown variant type 99"));
    EXPECT_EQ(oCapture.messages().at(1), QString("CVariant::decodeFromString: unknown variant type -1"));
    oCapture.clear();

    // Array counts beyond what a frame can carry are refused outright,
    // without allocating what the text claims.
    EXPECT_EQ(CVariant::decodeFromString("18 4000000000 1 2").getType(), CVariant::E_TYPE_UNKNOWN);
    // One more than the 100 bytes accepted below. In the next line, 13 elements of 8 bytes would
    // take 104 bytes.
    EXPECT_EQ(CVariant::decodeFromString("16 101").getType(), CVariant::E_TYPE_UNKNOWN);
    EXPECT_EQ(CVariant::decodeFromString("13 13").getType(), CVariant::E_TYPE_UNKNOWN);
    EXPECT_EQ(CVariant::decodeFromString("18 -1").getType(), CVariant::E_TYPE_UNKNOWN);
    EXPECT_EQ(oCapture.messages().size(), 4);
    oCapture.clear();

    // Within the bound, elements the text lacks read as zeros.
    const CVariant oPadded = CVariant::decodeFromString("16 100 7");
    EXPECT_EQ(oPadded.getType(), CVariant::E_TYPE_UI8ARRAY);
    ASSERT_EQ(oPadded.getCount(), 100u);
    EXPECT_EQ(oPadded.getUI8Array().at(0), 7);
    EXPECT_EQ(oPadded.getUI8Array().at(99), 0);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(CVariant::decodeFromString("18 3 7").getUI32Array(), (QVector<quint32> {7, 0, 0}));
    // A code without any fields still gives its type, with the fields at zero.
    EXPECT_EQ(CVariant::decodeFromString("12 ").getErrorListEntry().value64, 0u);
    EXPECT_EQ(CVariant::decodeFromString("4").getType(), CVariant::E_TYPE_UI32);

    // Drops whatever the short texts above may have reported, so that the full list comparison
    // below sees only the quote messages.
    oCapture.clear();

    // Quote handling reports a missing quote.
    QString oNoQuote("abc");
    QTextStream oIn(&oNoQuote, QIODevice::ReadOnly);
    EXPECT_TRUE(CVariant::readTextValueFromStream(oIn).isEmpty());
    EXPECT_EQ(CVariant::decodeTextValue("abc"), QString("abc"));
    QString oOpen("\"unterminated");
    QTextStream oOpenIn(&oOpen, QIODevice::ReadOnly);
    EXPECT_EQ(CVariant::readTextValueFromStream(oOpenIn), QString("unterminated"));
    const QStringList oExpected {
        "CVariant::readTextValueFromStream: begin of text value not found",
        "CVariant::decodeTextValue: leading double quote missing",
        "CVariant::decodeTextValue: trailing double quote missing",
    };
    // Comparing whole lists fixes the number and order of the messages as well as their wording.
    EXPECT_EQ(oCapture.messages(), oExpected);
    oCapture.clear();

    EXPECT_TRUE(CVariant().toString().isEmpty());
    EXPECT_EQ(oCapture.messages(), QStringList {"CVariant::toString with type UNKNOWN"});
}

TEST(VariantText, TypeNames)
{
    EXPECT_EQ(CVariant::typeFromName("ui8array"), CVariant::E_TYPE_UI8ARRAY);
    EXPECT_EQ(CVariant::typeName(24), QString("unknown"));
    EXPECT_EQ(CVariant::typeName(22), QString("devcie_id"));
    EXPECT_EQ(CVariant::typeName(15), QString("f32array"));
    EXPECT_TRUE(CVariant::typeName(25).isEmpty());
    EXPECT_TRUE(CVariant::typeName(-1).isEmpty());
    EXPECT_EQ(CVariant::typeFromName("UI8"), CVariant::E_TYPE_UNKNOWN); // case-sensitive
    EXPECT_EQ(CVariant::typeFromName("no such type"), CVariant::E_TYPE_UNKNOWN);
    // Relies on E_TYPE_UNKNOWN being the highest code. The round trip also proves the names
    // distinct, since two codes sharing a name could not both be found again.
    for (int iCode = 0; iCode <= CVariant::E_TYPE_UNKNOWN; ++iCode)
        EXPECT_EQ(CVariant::typeFromName(CVariant::typeName(iCode)), iCode);
    CVariant oValue;
    oValue.setVersionNumber(NFirmware::CVersion());
    EXPECT_EQ(oValue.typeName(), QString("version_number"));

    QString oZeros;
    QTextStream oOut(&oZeros);
    CVariant::writeZeros(oOut, 0);
    // QTextStream buffers its output, so without the flush the string would be empty whatever had
    // been written.
    oOut.flush();
    EXPECT_TRUE(oZeros.isEmpty());
    CVariant::writeZeros(oOut, 3);
    oOut.flush();
    // Three zeros need two separators, with no blank before or after them.
    EXPECT_EQ(oZeros, QString("0 0 0"));
}
