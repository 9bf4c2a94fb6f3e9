/*
 * Holds a device type as three numbers and converts it to and from four bytes, dotted text and a
 * readable name. For the readable name the fields index constant tables, and one private lookup
 * serves both the length calculation and the writing, so the two work from the same pieces. A
 * caller asks for the length first, allocates one character more and then has the text written.
 * Comparison ranks family before number and number before manufacturer.
 */
#include "firmware/device_id.h"

#include "firmware/dotted_parts.h"
#include "firmware/ordering.h"
#include "utilities/big_endian.h"

#include <QDebug>

#include <cstring>

using NFirmware::compareValues;

namespace
{

const quint32 DEVICE_ID_SIZE = 4;
const char* const UNKNOWN_NAME = "UNKNOWN";

// The entry at index a_ui32Count is the fallback, which is why each table is declared one longer
// than its count. With 8 manufacturer names, value 7 gives "VENTRIA", while 8 and 200 both read
// index 8, "UNKNOWN".
const char* tableEntry(const char* const* a_ppcTable, quint32 a_ui32Count, quint32 a_ui32Index)
{
    return a_ppcTable[(a_ui32Index < a_ui32Count) ? a_ui32Index : a_ui32Count];
}

} // namespace

// The position is the manufacturer value, so a new name goes just before the last entry and
// MANUFACTURER_NAME_COUNT rises with it; inserting earlier would rename the values behind it.
const char* const CDeviceID::manufacturerNames[MANUFACTURER_NAME_COUNT + 1] = {
    "RESERVED ", "QUILMORAN", "Halvetor", "KESTA", "MURVAL", "DRASEN", "KOLP", "VENTRIA", UNKNOWN_NAME};

// The empty name at 4 still gets its space from appendName, so 4.6.1 reads "QUILMORAN  Noxel "
// with two spaces in the middle.
const char* const CDeviceID::familyNames[FAMILY_NAME_COUNT + 1] = {
    "RESERVED", "IGX", "Trelin", "Rotavo", "", "SKARN -", UNKNOWN_NAME};

// Indexed by model number, which does not follow the names: 5 is "4", 7 is "3" and 10 is "3+".
const char* const CDeviceID::modelNamesFamily1[MODEL_NAME_COUNT_FAMILY1 + 1] = {
    "RESERVED ", "850", "750", "1000", "950", "4", "6", "3", "1", "5", "3+", "4+", "5+", "100", "7", "5-SE", "6-MS",
    UNKNOWN_NAME};

const char* const CDeviceID::modelNamesFamily2[MODEL_NAME_COUNT_FAMILY2 + 1] = {"RESERVED ", "", "3", UNKNOWN_NAME};

const char* const CDeviceID::modelNamesFamily3[MODEL_NAME_COUNT_FAMILY3 + 1] = {"RESERVED ", "300", UNKNOWN_NAME};

const char* const CDeviceID::modelNamesFamily4[MODEL_NAME_COUNT_FAMILY4 + 1] = {
    "RESERVED ", "Noxa510", "Noxa520", "Noxa530", "Noxa57?", "Noxa57?", "Noxel", UNKNOWN_NAME};

const char* const CDeviceID::modelNamesFamily5[MODEL_NAME_COUNT_FAMILY5 + 1] = {
    "RESERVED ", "DC (ESP)", "SC", "DC", UNKNOWN_NAME};

CDeviceID::CDeviceID(quint8 a_ui8Family, quint16 a_ui16Number, quint8 a_ui8Manufacturer)
    : family(a_ui8Family), m_ui16Number(a_ui16Number), manufacturer(a_ui8Manufacturer)
{
}

bool CDeviceID::set(quint8 a_ui8Family, quint16 a_ui16Number, quint8 a_ui8Manufacturer)
{
    family = a_ui8Family;
    m_ui16Number = a_ui16Number;
    manufacturer = a_ui8Manufacturer;
    return true;
}

bool CDeviceID::set(const CDeviceID& a_roOther)
{
    return set(a_roOther.family, a_roOther.m_ui16Number, a_roOther.manufacturer);
}

quint32 CDeviceID::getSize()
{
    return DEVICE_ID_SIZE;
}

quint32 CDeviceID::serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const
{
    // The size must match exactly; a larger buffer is refused too.
    if (a_ui8Size != DEVICE_ID_SIZE)
        return 2;
    a_pui8Buffer[0] = family;
    NUtilities::writeBigEndian<quint16>(a_pui8Buffer + 1, m_ui16Number);
    a_pui8Buffer[3] = manufacturer;
    return 1;
}

quint32 CDeviceID::parse(const quint8* a_pui8Data, quint8 a_ui8Size)
{
    if (a_ui8Size != DEVICE_ID_SIZE)
        return 2;
    family = a_pui8Data[0];
    m_ui16Number = NUtilities::readBigEndian<quint16>(a_pui8Data + 1);
    manufacturer = a_pui8Data[3];
    return 1;
}

bool CDeviceID::fromString(char* a_pcText, const char* a_pcDelimiters)
{
    // The current fields seed the array, so a part the parser leaves alone keeps its old value.
    quint32 aui32Values[3] = {family, m_ui16Number, manufacturer};
    const quint32 aui32Max[3] = {0xFFu, 0xFFFFu, 0xFFu};
    const bool bResult = NFirmware::parseDottedParts(a_pcText, a_pcDelimiters, aui32Values, aui32Max, 3);
    // The array is written back whatever the result, so a false return does not by itself mean
    // that the fields are unchanged.
    family = static_cast<quint8>(aui32Values[0]);
    m_ui16Number = static_cast<quint16>(aui32Values[1]);
    manufacturer = static_cast<quint8>(aui32Values[2]);
    return bResult;
}

// The first differing field decides: 1.7.3 and 1.10.1 are ranked by 7 against 10, and the
// manufacturers are not looked at.
int CDeviceID::compare(const CDeviceID& a_roOther) const
{
    if (int iResult = compareFamily(a_roOther))
        return iResult;
    if (int iResult = compareNumber(a_roOther))
        return iResult;
    return compareManufacturer(a_roOther);
}

int CDeviceID::compareFamily(const CDeviceID& a_roOther) const
{
    return compareValues(family, a_roOther.family);
}

int CDeviceID::compareNumber(const CDeviceID& a_roOther) const
{
    return compareValues(m_ui16Number, a_roOther.m_ui16Number);
}

int CDeviceID::compareManufacturer(const CDeviceID& a_roOther) const
{
    return compareValues(manufacturer, a_roOther.manufacturer);
}

// Manufacturer and family always get a string, if need be "UNKNOWN"; only the model can come back
// null, so callers must test it.
void CDeviceID::names(const char** a_ppcManufacturer, const char** a_ppcFamily, const char** a_ppcModel) const
{
    *a_ppcManufacturer = tableEntry(manufacturerNames, MANUFACTURER_NAME_COUNT, manufacturer);
    *a_ppcFamily = tableEntry(familyNames, FAMILY_NAME_COUNT, family);
    switch (family)
    {
    case 1:
        *a_ppcModel = tableEntry(modelNamesFamily1, MODEL_NAME_COUNT_FAMILY1, m_ui16Number);
        break;
    case 2:
        *a_ppcModel = tableEntry(modelNamesFamily2, MODEL_NAME_COUNT_FAMILY2, m_ui16Number);
        break;
    case 3:
        *a_ppcModel = tableEntry(modelNamesFamily3, MODEL_NAME_COUNT_FAMILY3, m_ui16Number);
        break;
    case 4:
        *a_ppcModel = tableEntry(modelNamesFamily4, MODEL_NAME_COUNT_FAMILY4, m_ui16Number);
        break;
    case 5:
        *a_ppcModel = tableEntry(modelNamesFamily5, MODEL_NAME_COUNT_FAMILY5, m_ui16Number);
        break;
    // Family 0 and families from 6 up have no model table.
    default:
        *a_ppcModel = nullptr;
        break;
    }
}

// Counts one space after each piece, as appendName writes it: 1.7.1 gives "QUILMORAN IGX 3 ", 9 +
// 3 + 1 + 3 = 16.
quint8 CDeviceID::getDeviceIDStringLength() const
{
    const char* pcManufacturer = nullptr;
    const char* pcFamily = nullptr;
    const char* pcModel = nullptr;
    names(&pcManufacturer, &pcFamily, &pcModel);
    size_t uLength = std::strlen(pcManufacturer) + std::strlen(pcFamily);
    if (pcModel != nullptr)
        uLength += std::strlen(pcModel) + 3;
    else if (family == 0)
        // Room is kept for a model part that a reserved family never has.
        uLength += 3;
    else
        uLength += 2;
    // The longest text the tables allow has 28 characters, so the cast loses nothing; much longer
    // names would need a wider type.
    return static_cast<quint8>(uLength);
}

quint32 CDeviceID::getDeviceIDString(char* a_pcBuffer, quint8 a_ui8Size) const
{
    const quint8 ui8Needed = getDeviceIDStringLength();
    // A size equal to the needed length passes, but the terminating NUL then takes the place of
    // the last space.
    if (a_ui8Size < ui8Needed)
        return ui8Needed;

    // Only logs whether the model number has a name of its own; the text is the same either way.
    if (family == 1)
    {
        if (m_ui16Number < MODEL_NAME_COUNT_FAMILY1)
            qDebug() << "CDeviceID::getDeviceIDString( .. ) matching  m_ui16Number:" << m_ui16Number << ", max"
                     << (MODEL_NAME_COUNT_FAMILY1 - 1);
        else
            qDebug() << "CDeviceID::getDeviceIDString( .. ) m_ui16Number:" << m_ui16Number << ", max"
                     << (MODEL_NAME_COUNT_FAMILY1 - 1);
    }

    const char* apcPieces[3] = {nullptr, nullptr, nullptr};
    names(&apcPieces[0], &apcPieces[1], &apcPieces[2]);
    quint32 ui32Written = 0;
    for (const char* pcPiece : apcPieces)
    {
        if (pcPiece == nullptr)
            continue;
        // Past the end of the buffer a piece only counts; it writes nothing.
        const quint32 ui32Left = (ui32Written < a_ui8Size) ? a_ui8Size - ui32Written : 0;
        char* pcTarget = (ui32Left > 0) ? a_pcBuffer + ui32Written : nullptr;
        ui32Written += static_cast<quint32>(appendName(pcTarget, ui32Left, pcPiece));
    }
    return ui32Written;
}

// Returns the untruncated length, so the caller's running total stays right even when a piece is
// cut or the buffer is null.
int CDeviceID::appendName(char* a_pcBuffer, quint32 a_ui32Size, const char* a_pcName)
{
    const quint32 ui32Length = static_cast<quint32>(std::strlen(a_pcName));
    if (a_pcBuffer != nullptr && a_ui32Size > 0)
    {
        // One byte is held back for the NUL. "KESTA" in 4 bytes becomes "KES", in 6 bytes "KESTA"
        // without its space, and in 7 bytes "KESTA ".
        const quint32 ui32Copy = (ui32Length < a_ui32Size - 1) ? ui32Length : a_ui32Size - 1;
        std::memcpy(a_pcBuffer, a_pcName, ui32Copy);
        if (ui32Copy < a_ui32Size - 1)
        {
            a_pcBuffer[ui32Copy] = ' ';
            a_pcBuffer[ui32Copy + 1] = '\0';
        }
        else
        {
            a_pcBuffer[ui32Copy] = '\0';
        }
    }
    return static_cast<int>(ui32Length + 1);
}
