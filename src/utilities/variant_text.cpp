/*
 * Turns a CVariant into text and back, and maps type codes to names and names to codes.
 * encodeToString writes the decimal type code, a blank and the result of valueText, so a ui16
 * array of 1, 2 and 3 becomes "17 3 1 2 3". decodeFromString reads the code first and then picks
 * the readers for that type, so it and valueText must keep the same order of fields. Text fields
 * travel in quotes, because they may hold blanks: encodeTextValue writes them and
 * readTextValueFromStream reads them.
 */
#include "utilities/variant.h"

#include <QDebug>
#include <QStringList>
#include <QTextStream>

#include <cstring>
#include <type_traits>

namespace
{

// Indexed by type code, so the order must follow EType exactly. A new type needs its string at the
// same position; an entry left out at the end would be a null pointer. typeFromName compares
// against these exact spellings.
const char* const s_apcTypeNames[CVariant::E_TYPE_UNKNOWN + 1] = {
    "ui8",
    "i8",
    "ui16",
    "i16",
    "ui32",
    "i32",
    "ui64",
    "i64",
    "f32",
    "f64",
    "firingangle",
    "speedpoint",
    "errorlistentry",
    "ui64array",
    "f64array",
    "f32array",
    "ui8array",
    "ui16array",
    "ui32array",
    "asoangle",
    "alarmlogentry",
    "temperature_timestamp",
    "devcie_id",
    "version_number",
    "unknown",
};

// Latin-1 text of a fixed text field, up to its first zero byte.
QString fieldText(const char* a_pcField, quint32 a_ui32Size)
{
    // The size limit matters for a field filled to its last byte, which has no zero byte to stop
    // at.
    quint32 ui32Length = 0;
    while (ui32Length < a_ui32Size && a_pcField[ui32Length] != '\0')
        ++ui32Length;
    return QString::fromLatin1(a_pcField, static_cast<int>(ui32Length));
}

// The whole field: cut when longer, zero-padded when shorter.
void setFieldText(char* a_pcField, quint32 a_ui32Size, const QString& a_roText)
{
    const QByteArray oLatin1 = a_roText.toLatin1();
    // Clearing first gives the zero padding. A text as long as the field or longer leaves no
    // terminating zero, which fieldText copes with.
    std::memset(a_pcField, 0, a_ui32Size);
    std::memcpy(a_pcField, oLatin1.constData(), qMin(static_cast<quint32>(oLatin1.size()), a_ui32Size));
}

// u8 fields travel as 16-bit numbers of which the low byte counts.
quint8 readU8(QTextStream& a_roIn)
{
    // Read as a 16-bit number so that the digits are parsed as a number and not taken as one
    // character. Of 300 the low byte is kept, which gives 44.
    quint16 ui16Value = 0;
    a_roIn >> ui16Value;
    return static_cast<quint8>(ui16Value & 0xFFu);
}

template <typename T>
T readNumber(QTextStream& a_roIn)
{
    // A number that is missing or malformed comes back as 0 and shows up only in the stream's
    // status, which the caller has to check where it matters.
    T tValue = 0;
    a_roIn >> tValue;
    return tValue;
}

// One blank-separated token split at full stops; missing parts read 0.
QStringList readDotted(QTextStream& a_roIn, int a_iParts)
{
    QString oToken;
    a_roIn >> oToken;
    QStringList oParts = oToken.split(QLatin1Char('.'));
    // Padding lets callers index up to a_iParts - 1 without a size check: "2.1" asked for four
    // parts gives "2", "1" and two empty strings, which convert to 0. Surplus parts stay in the
    // list and are ignored by the callers.
    while (oParts.size() < a_iParts)
        oParts.append(QString());
    return oParts;
}

// u8 elements go out as numbers, not characters.
template <typename TElement>
void writeElement(QTextStream& a_roOut, TElement a_tElement)
{
    a_roOut << a_tElement;
}

// As a non-template function this overload wins for quint8, so writeElements needs no special
// case.
void writeElement(QTextStream& a_roOut, quint8 a_ui8Element)
{
    a_roOut << static_cast<uint>(a_ui8Element);
}

template <typename TElement>
void writeElements(QTextStream& a_roOut, const QVector<TElement>& a_roElements)
{
    for (int i = 0; i < a_roElements.size(); ++i)
    {
        if (i > 0)
            a_roOut << ' ';
        writeElement(a_roOut, a_roElements.at(i));
    }
}

// The element type appears only in the return type and cannot be deduced, so callers name it and
// quint8 is handled by a specialization instead of an overload.
template <typename TElement>
TElement readElement(QTextStream& a_roIn)
{
    return readNumber<TElement>(a_roIn);
}

template <>
quint8 readElement<quint8>(QTextStream& a_roIn)
{
    return readU8(a_roIn);
}

template <typename TElement>
QVector<TElement> readElements(QTextStream& a_roIn, quint32 a_ui32Count)
{
    // The result has a_ui32Count elements however short the text is: count 3 with the text "5 6"
    // gives 5, 6, 0. The caller must have limited the count, as the whole vector is allocated up
    // front.
    QVector<TElement> oElements(static_cast<int>(a_ui32Count), TElement(0));
    for (int i = 0; i < oElements.size(); ++i)
    {
        // Elements the text does not hold stay zero.
        if (a_roIn.status() != QTextStream::Ok)
            break;
        oElements[i] = readElement<TElement>(a_roIn);
    }
    return oElements;
}

} // namespace

QString CVariant::typeName(int a_iCode)
{
    // The range check guards the table access, as any int may be passed in. Code 24 is still valid
    // and gives "unknown"; codes outside the table give a null string.
    if (a_iCode < 0 || a_iCode > E_TYPE_UNKNOWN)
        return QString();
    return QString::fromLatin1(s_apcTypeNames[a_iCode]);
}

QString CVariant::typeName() const
{
    return typeName(m_eType);
}

CVariant::EType CVariant::typeFromName(const QString& a_roName)
{
    for (int iCode = 0; iCode <= E_TYPE_UNKNOWN; ++iCode)
    {
        if (a_roName == QLatin1String(s_apcTypeNames[iCode]))
            return static_cast<EType>(iCode);
    }
    // An unmatched name and the name "unknown" give the same result, so callers cannot tell them
    // apart. The comparison is case-sensitive.
    return E_TYPE_UNKNOWN;
}

// Blanks go between the zeros only, in the same layout as writeElements: a count of 3 gives "0 0
// 0", a count of 0 writes nothing.
void CVariant::writeZeros(QTextStream& a_roOut, quint32 a_ui32Count)
{
    for (quint32 ui32Index = 0; ui32Index < a_ui32Count; ++ui32Index)
    {
        if (ui32Index > 0)
            a_roOut << ' ';
        a_roOut << '0';
    }
}

QString CVariant::encodeTextValue(const QString& a_roText)
{
    // Backslashes are doubled too, so that every text reads back as it was.
    QString oQuoted(QLatin1Char('"'));
    for (const QChar& roChar : a_roText)
    {
        // With the text a"b the result is "a\"b", six characters including the outer quotes.
        if (roChar == QLatin1Char('\\') || roChar == QLatin1Char('"'))
            oQuoted += QLatin1Char('\\');
        oQuoted += roChar;
    }
    oQuoted += QLatin1Char('"');
    return oQuoted;
}

QString CVariant::decodeTextValue(const QString& a_roText)
{
    QString oText = a_roText;
    // A missing outer quote is only logged; the rest of the text is still decoded.
    if (oText.startsWith(QLatin1Char('"')))
        oText.remove(0, 1);
    else
        qDebug() << "CVariant::decodeTextValue: leading double quote missing";
    if (oText.endsWith(QLatin1Char('"')))
        oText.chop(1);
    else
        qDebug() << "CVariant::decodeTextValue: trailing double quote missing";

    QString oPlain;
    for (int i = 0; i < oText.size(); ++i)
    {
        const QChar oChar = oText.at(i);
        // Only a backslash before a quote or another backslash is an escape; before anything else,
        // or at the very end, it stays as an ordinary character. Skipping both characters of a
        // pair keeps its second backslash from starting a new escape.
        if (oChar == QLatin1Char('\\') && i + 1 < oText.size()
            && (oText.at(i + 1) == QLatin1Char('"') || oText.at(i + 1) == QLatin1Char('\\')))
        {
            oPlain += oText.at(i + 1);
            ++i;
            continue;
        }
        oPlain += oChar;
    }
    return oPlain;
}

// Reads one character at a time, since reading a token would stop at the first blank inside the
// text. The stream is left just behind the closing quote, so the caller can go on with the next
// field. If the opening quote is missing, the character found in its place has been consumed.
QString CVariant::readTextValueFromStream(QTextStream& a_roIn)
{
    a_roIn.skipWhiteSpace();
    const QString oFirst = a_roIn.read(1);
    if (oFirst != QString(QLatin1Char('"')))
    {
        qDebug() << "CVariant::readTextValueFromStream: begin of text value not found";
        return QString();
    }
    // A text cut off before its closing quote gives what was read.
    QString oText;
    for (;;)
    {
        const QString oChar = a_roIn.read(1);
        if (oChar.isEmpty() || oChar == QString(QLatin1Char('"')))
            break;
        if (oChar == QString(QLatin1Char('\\')))
        {
            // An escaped quote must be taken here together with its backslash, or the loop would
            // see it as the closing one. At the end of the text oNext is empty, so a last
            // backslash is kept and the next read ends the loop.
            const QString oNext = a_roIn.read(1);
            if (oNext == QString(QLatin1Char('"')) || oNext == QString(QLatin1Char('\\')))
            {
                oText += oNext;
                continue;
            }
            oText += oChar;
            oText += oNext;
            continue;
        }
        oText += oChar;
    }
    return oText;
}

// Gives the value without its type code. The order of fields in each case is the format
// decodeFromString expects, so a change here needs the matching change there.
QString CVariant::valueText() const
{
    QString oText;
    QTextStream oOut(&oText, QIODevice::WriteOnly);
    switch (m_eType)
    {
    case E_TYPE_UI8:
        // Widened so that the stream prints a number and not a character; the other 8-bit fields
        // are treated alike.
        oOut << static_cast<uint>(m_uValue.ui8);
        break;
    case E_TYPE_I8:
        oOut << static_cast<int>(m_uValue.i8);
        break;
    case E_TYPE_UI16:
        oOut << m_uValue.ui16;
        break;
    case E_TYPE_I16:
        oOut << m_uValue.i16;
        break;
    case E_TYPE_UI32:
        oOut << m_uValue.ui32;
        break;
    case E_TYPE_I32:
        oOut << m_uValue.i32;
        break;
    case E_TYPE_UI64:
        oOut << static_cast<qulonglong>(m_uValue.ui64);
        break;
    case E_TYPE_I64:
        oOut << static_cast<qlonglong>(m_uValue.i64);
        break;
    case E_TYPE_F32:
        oOut << m_uValue.f32;
        break;
    case E_TYPE_F64:
        oOut << m_uValue.f64;
        break;
    // value2 goes out before value1, and decodeFromString reads them back in that order.
    case E_TYPE_FIRINGANGLE:
        oOut << m_uValue.oFiringAngle.angle << ' ' << static_cast<uint>(m_uValue.oFiringAngle.value2) << ' '
             << static_cast<uint>(m_uValue.oFiringAngle.value1);
        break;
    case E_TYPE_SPEEDPOINT:
        oOut << m_uValue.oSpeedPoint.number << ' ' << m_uValue.oSpeedPoint.value;
        break;
    case E_TYPE_ERRORLISTENTRY:
    {
        const TErrorListEntry& roEntry = *m_uValue.poErrorListEntry;
        oOut << static_cast<qulonglong>(roEntry.value64) << ' ' << roEntry.value32 << ' '
             << encodeTextValue(fieldText(roEntry.text, TErrorListEntry::TEXT_SIZE));
        break;
    }
    case E_TYPE_ASOANGLE:
        oOut << m_uValue.oAsoAngle.angle << ' ' << static_cast<uint>(m_uValue.oAsoAngle.value8) << ' '
             << m_uValue.oAsoAngle.value16 << ' ' << (m_uValue.oAsoAngle.flag ? 1 : 0);
        break;
    case E_TYPE_ALARMLOGENTRY:
    {
        const TAlarmLogEntry& roEntry = *m_uValue.poAlarmLogEntry;
        oOut << static_cast<qulonglong>(roEntry.value64) << ' ' << static_cast<uint>(roEntry.value8A) << ' '
             << encodeTextValue(fieldText(roEntry.text, TAlarmLogEntry::TEXT_SIZE)) << ' '
             << static_cast<uint>(roEntry.value8B) << ' ' << roEntry.value16;
        break;
    }
    case E_TYPE_TEMPERATURE_TIMESTAMP:
        oOut << m_uValue.oTemperatureTimestamp.temperature << ' '
             << static_cast<qulonglong>(m_uValue.oTemperatureTimestamp.timestamp);
        break;
    case E_TYPE_DEVICE_ID:
        oOut << static_cast<uint>(m_uValue.oDeviceId.getFamily()) << '.' << m_uValue.oDeviceId.getNumber() << '.'
             << static_cast<uint>(m_uValue.oDeviceId.getManufacturer());
        break;
    case E_TYPE_VERSION_NUMBER:
        oOut << static_cast<uint>(m_uValue.oVersionNumber.getMajor()) << '.'
             << static_cast<uint>(m_uValue.oVersionNumber.getMinor()) << '.' << m_uValue.oVersionNumber.getBuild()
             << '.' << m_uValue.oVersionNumber.getRevision();
        break;
    case E_TYPE_UI64ARRAY:
    case E_TYPE_F64ARRAY:
    case E_TYPE_F32ARRAY:
    case E_TYPE_UI8ARRAY:
    case E_TYPE_UI16ARRAY:
    case E_TYPE_UI32ARRAY:
    {
        // The count comes first, so the reader knows how many elements follow. An empty array
        // gives "0 ", with the blank still there.
        oOut << m_ui32Count << ' ';
        // Without a vector there is nothing to dereference, so the zeros are written from the
        // count alone. Both ways must yield as many elements as the count announces.
        if (!hasVector())
        {
            writeZeros(oOut, m_ui32Count);
            break;
        }
        (void)visitArrayMember(m_eType, [this, &oOut](auto a_pMember) { writeElements(oOut, *(m_uValue.*a_pMember)); });
        break;
    }
    case E_TYPE_UNKNOWN:
        break;
    }
    oOut.flush();
    return oText;
}

// For display: the type code is left out, so decodeFromString cannot read the result back.
// encodeToString is the form for that.
QString CVariant::toString() const
{
    if (m_eType == E_TYPE_UNKNOWN)
    {
        qDebug() << "CVariant::toString with type UNKNOWN";
        return QString();
    }
    return valueText();
}

QString CVariant::encodeToString() const
{
    // The code is written as a number and not as a name, so renumbering EType would change the
    // meaning of texts written earlier. A variant without a value gives just "24".
    QString oText = QString::number(static_cast<int>(m_eType));
    if (m_eType != E_TYPE_UNKNOWN)
        oText += QLatin1Char(' ') + valueText();
    return oText;
}

// Only the type code and an array's count are checked for being there. Other missing numbers read
// as 0 while the type is still set: "4" alone gives a ui32 of 0. Where the code or the count is
// refused, the default-constructed value is returned.
CVariant CVariant::decodeFromString(const QString& a_roText)
{
    CVariant oResult;
    // The stream takes a pointer to a non-const QString, so it works on a copy that has to outlive
    // it.
    QString oText = a_roText;
    QTextStream oIn(&oText, QIODevice::ReadOnly);
    // Base 10 switches off prefix detection; otherwise "010" would be read as octal 8 and not as
    // 10.
    oIn.setIntegerBase(10);

    int iCode = E_TYPE_UNKNOWN;
    oIn >> iCode;
    if (oIn.status() != QTextStream::Ok)
    {
        qDebug() << "CVariant::decodeFromString: variant type missing";
        return oResult;
    }
    // Checked before the cast, so that eType can only be one of the enumerators.
    if (iCode < 0 || iCode > E_TYPE_UNKNOWN)
    {
        qDebug() << "CVariant::decodeFromString: unknown variant type" << iCode;
        return oResult;
    }

    const EType eType = static_cast<EType>(iCode);
    switch (eType)
    {
    case E_TYPE_UI8:
        oResult.setUI8(readU8(oIn));
        break;
    case E_TYPE_I8:
        // Read as 16-bit and cut to the low byte: -1 is 0xFFFF, keeps 0xFF and becomes -1 again,
        // while 200 becomes -56.
        oResult.setI8(static_cast<qint8>(readNumber<qint16>(oIn) & 0xFF));
        break;
    case E_TYPE_UI16:
        oResult.setUI16(readNumber<quint16>(oIn));
        break;
    case E_TYPE_I16:
        oResult.setI16(readNumber<qint16>(oIn));
        break;
    case E_TYPE_UI32:
        oResult.setUI32(readNumber<quint32>(oIn));
        break;
    case E_TYPE_I32:
        oResult.setI32(readNumber<qint32>(oIn));
        break;
    case E_TYPE_UI64:
        oResult.setUI64(readNumber<qulonglong>(oIn));
        break;
    case E_TYPE_I64:
        oResult.setI64(readNumber<qlonglong>(oIn));
        break;
    case E_TYPE_F32:
        oResult.setF32(readNumber<float>(oIn));
        break;
    case E_TYPE_F64:
        oResult.setF64(readNumber<double>(oIn));
        break;
    case E_TYPE_FIRINGANGLE:
    {
        TFiringAngle oValue;
        // Each field has a statement of its own, as the order of reading decides which number
        // lands in which field. The other records below are read the same way.
        oValue.angle = readNumber<double>(oIn);
        oValue.value2 = readU8(oIn);
        oValue.value1 = readU8(oIn);
        oResult.setFiringAngle(oValue);
        break;
    }
    case E_TYPE_SPEEDPOINT:
    {
        TSpeedPoint oValue;
        oValue.number = readNumber<quint32>(oIn);
        oValue.value = readNumber<double>(oIn);
        oResult.setSpeedPoint(oValue);
        break;
    }
    case E_TYPE_ERRORLISTENTRY:
    {
        TErrorListEntry oValue;
        oValue.value64 = readNumber<qulonglong>(oIn);
        oValue.value32 = readNumber<quint32>(oIn);
        // The unescaped text is fitted to the fixed field; what goes beyond TEXT_SIZE is cut off.
        setFieldText(oValue.text, TErrorListEntry::TEXT_SIZE, readTextValueFromStream(oIn));
        oResult.setErrorListEntry(oValue);
        break;
    }
    case E_TYPE_ASOANGLE:
    {
        TAsoAngle oValue;
        oValue.angle = readNumber<double>(oIn);
        oValue.value8 = readU8(oIn);
        oValue.value16 = readNumber<quint16>(oIn);
        // Only 1 counts as true; any other number, or a missing one, gives false.
        oValue.flag = readNumber<quint16>(oIn) == 1;
        oResult.setAsoAngle(oValue);
        break;
    }
    case E_TYPE_ALARMLOGENTRY:
    {
        TAlarmLogEntry oValue;
        oValue.value64 = readNumber<qulonglong>(oIn);
        oValue.value8A = readU8(oIn);
        setFieldText(oValue.text, TAlarmLogEntry::TEXT_SIZE, readTextValueFromStream(oIn));
        oValue.value8B = readU8(oIn);
        oValue.value16 = readNumber<quint16>(oIn);
        oResult.setAlarmLogEntry(oValue);
        break;
    }
    case E_TYPE_TEMPERATURE_TIMESTAMP:
    {
        TTemperatureTimestamp oValue;
        oValue.temperature = readNumber<float>(oIn);
        oValue.timestamp = readNumber<qulonglong>(oIn);
        oResult.setTemperatureTimestamp(oValue);
        break;
    }
    case E_TYPE_DEVICE_ID:
    {
        // "1.500.2" gives 1, 500 and 2, in the order valueText writes them. The outer parts are
        // cut to their low byte; a part that is no 16-bit number converts to 0.
        const QStringList oParts = readDotted(oIn, 3);
        oResult.setDeviceId(CDeviceID(static_cast<quint8>(oParts.at(0).toUShort() & 0xFFu), oParts.at(1).toUShort(),
            static_cast<quint8>(oParts.at(2).toUShort() & 0xFFu)));
        break;
    }
    case E_TYPE_VERSION_NUMBER:
    {
        // Two 8-bit parts, one 16-bit part and one 32-bit part; "2.1" is read as 2.1.0.0.
        const QStringList oParts = readDotted(oIn, 4);
        oResult.setVersionNumber(NFirmware::CVersion(static_cast<quint8>(oParts.at(0).toUShort() & 0xFFu),
            static_cast<quint8>(oParts.at(1).toUShort() & 0xFFu), oParts.at(2).toUShort(), oParts.at(3).toUInt()));
        break;
    }
    case E_TYPE_UI64ARRAY:
    case E_TYPE_F64ARRAY:
    case E_TYPE_F32ARRAY:
    case E_TYPE_UI8ARRAY:
    case E_TYPE_UI16ARRAY:
    case E_TYPE_UI32ARRAY:
    {
        // The text's count is not trusted beyond what a frame can carry.
        const quint32 ui32Count = readNumber<quint32>(oIn);
        // A missing count reads as 0 and would pass the limit, so the status has to be tested as
        // well. The check comes before readElements allocates anything.
        if (oIn.status() != QTextStream::Ok || ui32Count > maxArrayCount(eType))
        {
            qDebug() << "CVariant::decodeFromString: array count missing or too large for a data frame"
                     << ui32Count;
            return oResult;
        }
        (void)visitArrayMember(eType, [&oResult, &oIn, eType, ui32Count](auto a_pMember) {
            using TVector = std::remove_pointer_t<std::decay_t<decltype(oResult.m_uValue.*a_pMember)>>;
            using TElement = typename TVector::value_type;
            // TElement follows from the member pointer handed in: for poUI8Array the pointed-to
            // type is QVector<quint8>, so the quint8 form of readElement is used.
            const QVector<TElement> oElements = readElements<TElement>(oIn, ui32Count);
            // Passing the vector's own size also sets the right count for elements that were
            // missing in the text and stayed zero.
            oResult.setArray(eType, a_pMember, oElements.constData(), static_cast<quint32>(oElements.size()));
        });
        break;
    }
    case E_TYPE_UNKNOWN:
        break;
    }
    return oResult;
}
