/*
 * Holds one value of a type chosen at run time: m_eType says which member of m_uValue counts.
 * Scalars and small records lie inside the payload, while the two log entries and the arrays are
 * heap objects owned by this value. Setters switch the type before storing, and getters answer a
 * type mismatch with a zero, default or empty value instead of converting. An array may have a
 * count but no vector yet and then reads as zeros. Each change of type must free the old heap
 * object while m_eType still names it.
 */
#include "utilities/variant.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace
{

// What the reference getters give for a value of another type.
const TFiringAngle s_oNoFiringAngle {};
const TSpeedPoint s_oNoSpeedPoint {};
const TAsoAngle s_oNoAsoAngle {};

// The limit keeps the byte size within int: for quint64 at most 268435455 elements, and an empty
// vector beyond that.
template <typename TElement>
QVector<TElement> zeros(quint32 a_ui32Count)
{
    if (a_ui32Count > static_cast<quint32>(std::numeric_limits<int>::max()) / sizeof(TElement))
        return QVector<TElement>();
    return QVector<TElement>(static_cast<int>(a_ui32Count), TElement(0));
}

} // namespace

CVariant::CVariant()
    : m_eType(E_TYPE_UNKNOWN)
    , m_ui32Count(0)
{
    zeroPayload();
}

CVariant::CVariant(EType a_eType, quint32 a_ui32Count)
    : m_eType(E_TYPE_UNKNOWN)
    , m_ui32Count(0)
{
    // Inline types keep the payload bytes they find, so zeroing first makes a new value read as
    // zero.
    zeroPayload();
    if (a_eType != E_TYPE_UNKNOWN)
        setUpType(a_eType, a_ui32Count);
}

CVariant::CVariant(const CVariant& a_roOther)
    : m_eType(E_TYPE_UNKNOWN)
    , m_ui32Count(0)
{
    zeroPayload();
    copyPayloadFrom(a_roOther);
}

CVariant& CVariant::operator=(const CVariant& a_roOther)
{
    // Without this test, clear would free the very object that is about to be copied.
    if (this == &a_roOther)
        return *this;
    clear();
    copyPayloadFrom(a_roOther);
    return *this;
}

CVariant::~CVariant()
{
    freeHeap();
}

void CVariant::zeroPayload()
{
    std::memset(static_cast<void*>(&m_uValue), 0, sizeof(m_uValue));
}

// Deletes what the current type owns and nulls the pointer, so a second call does no harm. The
// type is left as it is: callers that go on using the value must set a new one up, as
// getHeapRecord does not expect a null pointer.
void CVariant::freeHeap()
{
    switch (m_eType)
    {
    case E_TYPE_ERRORLISTENTRY:
        delete m_uValue.poErrorListEntry;
        m_uValue.poErrorListEntry = nullptr;
        break;
    case E_TYPE_ALARMLOGENTRY:
        delete m_uValue.poAlarmLogEntry;
        m_uValue.poAlarmLogEntry = nullptr;
        break;
    default:
        (void)visitArrayMember(m_eType, [this](auto a_pMember) {
            // The pointer is null for an array with only a count; deleting null does nothing.
            delete (m_uValue.*a_pMember);
            m_uValue.*a_pMember = nullptr;
        });
        break;
    }
}

// Overwrites heap pointers without freeing them, so freeHeap has to run first. The two log entry
// types get a default object at once, while arrays get only their count.
void CVariant::setUpType(EType a_eType, quint32 a_ui32Count)
{
    m_eType = a_eType;
    m_ui32Count = 0;
    switch (a_eType)
    {
    case E_TYPE_ERRORLISTENTRY:
        m_uValue.poErrorListEntry = new TErrorListEntry();
        break;
    case E_TYPE_ALARMLOGENTRY:
        m_uValue.poAlarmLogEntry = new TAlarmLogEntry();
        break;
    case E_TYPE_ASOANGLE:
    {
        // The bytes kept from the previous type need not form a valid bool;
        // loading such a flag would be undefined, so it is read as a byte.
        static_assert(sizeof(bool) == 1, "the flag is one byte");
        quint8 ui8Flag = 0;
        std::memcpy(&ui8Flag, &m_uValue.oAsoAngle.flag, 1);
        m_uValue.oAsoAngle.flag = ui8Flag != 0;
        break;
    }
    default:
        // Inline types keep the payload bytes as they were.
        if (visitArrayMember(a_eType, [this](auto a_pMember) { m_uValue.*a_pMember = nullptr; }))
            m_ui32Count = a_ui32Count;
        break;
    }
}

void CVariant::becomeType(EType a_eType)
{
    // With the type unchanged the heap object is kept, so setHeapRecord can assign into it.
    if (m_eType == a_eType)
        return;
    // Must come before setUpType, which changes the type that freeHeap goes by.
    freeHeap();
    setUpType(a_eType, 0);
}

void CVariant::copyPayloadFrom(const CVariant& a_roOther)
{
    // Called on a value without heap payload.
    m_eType = a_roOther.m_eType;
    // This also copies the other value's heap pointers. The switch below replaces them with
    // pointers to own copies; otherwise both destructors would delete the same object.
    m_uValue = a_roOther.m_uValue;
    m_ui32Count = a_roOther.m_ui32Count;
    switch (m_eType)
    {
    case E_TYPE_ERRORLISTENTRY:
        m_uValue.poErrorListEntry = new TErrorListEntry(*a_roOther.m_uValue.poErrorListEntry);
        break;
    case E_TYPE_ALARMLOGENTRY:
        m_uValue.poAlarmLogEntry = new TAlarmLogEntry(*a_roOther.m_uValue.poAlarmLogEntry);
        break;
    default:
        (void)visitArrayMember(m_eType, [this, &a_roOther](auto a_pMember) {
            const auto* poVector = a_roOther.m_uValue.*a_pMember;
            // A null pointer stays null, and with the copied count the new array reads as the same
            // number of zeros.
            if (poVector != nullptr)
                m_uValue.*a_pMember = new std::remove_const_t<std::remove_pointer_t<decltype(poVector)>>(*poVector);
        });
        break;
    }
}

CVariant::EType CVariant::getType() const
{
    return m_eType;
}

quint32 CVariant::getCount() const
{
    // clear leaves m_ui32Count standing, so the type decides whether it means anything.
    return isArrayType(m_eType) ? m_ui32Count : 0;
}

// Does nothing when the type is the same, even if the count differs: an array of 3 asked for 8
// stays at 3. resetType applies the new count.
void CVariant::setType(EType a_eType, quint32 a_ui32Count)
{
    if (a_eType == m_eType)
        return;
    resetType(a_eType, a_ui32Count);
}

// Also drops the contents when the type stays the same: an array of 3 reset to 8 reads as 8 zeros
// until it is set. Scalars and inline records keep their bytes.
void CVariant::resetType(EType a_eType, quint32 a_ui32Count)
{
    freeHeap();
    setUpType(a_eType, a_ui32Count);
}

void CVariant::clear()
{
    freeHeap();
    // Only the type changes here; inline payload bytes stay and can show through after a later
    // setType.
    m_eType = E_TYPE_UNKNOWN;
}

// Tells an array with stored elements from one that has only a count. An array set to zero
// elements has a vector too, and types other than arrays give false.
bool CVariant::hasVector() const
{
    bool bHas = false;
    (void)visitArrayMember(m_eType, [this, &bHas](auto a_pMember) { bHas = m_uValue.*a_pMember != nullptr; });
    return bHas;
}

bool CVariant::isArrayType(EType a_eType)
{
    // Relies on the array codes being consecutive in EType; a new array type has to be placed
    // between these two.
    return a_eType >= E_TYPE_UI64ARRAY && a_eType <= E_TYPE_UI32ARRAY;
}

// Scalars.

#define QFT_VARIANT_SCALAR(Name, Type, Member, Code)                                                                  \
    void CVariant::set##Name(Type a_tValue)                                                                           \
    {                                                                                                                 \
        becomeType(Code);                                                                                             \
        m_uValue.Member = a_tValue;                                                                                   \
    }                                                                                                                 \
    Type CVariant::get##Name() const                                                                                  \
    {                                                                                                                 \
        return m_eType == Code ? m_uValue.Member : Type(0);                                                           \
    }

// Nothing is converted between the types: after setUI8(5), getUI16 gives 0 and getUI8 gives 5.
QFT_VARIANT_SCALAR(UI8, quint8, ui8, E_TYPE_UI8)
QFT_VARIANT_SCALAR(I8, qint8, i8, E_TYPE_I8)
QFT_VARIANT_SCALAR(UI16, quint16, ui16, E_TYPE_UI16)
QFT_VARIANT_SCALAR(I16, qint16, i16, E_TYPE_I16)
QFT_VARIANT_SCALAR(UI32, quint32, ui32, E_TYPE_UI32)
QFT_VARIANT_SCALAR(I32, qint32, i32, E_TYPE_I32)
QFT_VARIANT_SCALAR(UI64, quint64, ui64, E_TYPE_UI64)
QFT_VARIANT_SCALAR(I64, qint64, i64, E_TYPE_I64)
QFT_VARIANT_SCALAR(F32, float, f32, E_TYPE_F32)
QFT_VARIANT_SCALAR(F64, double, f64, E_TYPE_F64)

#undef QFT_VARIANT_SCALAR

// Records.

template <typename TRecord>
void CVariant::setRecord(EType a_eType, TRecord UValue::*a_pMember, const TRecord& a_roValue)
{
    // The switch comes first, as writing the record over a heap pointer would lose the object
    // behind it.
    becomeType(a_eType);
    m_uValue.*a_pMember = a_roValue;
}

template <typename TRecord>
void CVariant::setHeapRecord(EType a_eType, TRecord* UValue::*a_pMember, const TRecord& a_roValue)
{
    // After this the pointer leads to an object, either a fresh one or the one already held.
    becomeType(a_eType);
    *(m_uValue.*a_pMember) = a_roValue;
}

// Returns a reference to the payload or to a_roNone, without a copy. A caller that passes a
// temporary as a_roNone must therefore return by value.
template <typename TRecord>
const TRecord& CVariant::getRecord(EType a_eType, TRecord UValue::*a_pMember, const TRecord& a_roNone) const
{
    return m_eType == a_eType ? m_uValue.*a_pMember : a_roNone;
}

// Returns a copy, so the result outlives a later change of type that deletes the heap object.
template <typename TRecord>
TRecord CVariant::getHeapRecord(EType a_eType, TRecord* UValue::*a_pMember) const
{
    return m_eType == a_eType ? *(m_uValue.*a_pMember) : TRecord();
}

void CVariant::setFiringAngle(const TFiringAngle& a_roValue)
{
    setRecord(E_TYPE_FIRINGANGLE, &UValue::oFiringAngle, a_roValue);
}

// The reference leads into this value and is good only while the value lives and keeps its type; a
// later setFiringAngle shows through it. On a mismatch it leads to a constant that lasts as long
// as the program.
const TFiringAngle& CVariant::getFiringAngle() const
{
    return getRecord(E_TYPE_FIRINGANGLE, &UValue::oFiringAngle, s_oNoFiringAngle);
}

void CVariant::setSpeedPoint(const TSpeedPoint& a_roValue)
{
    setRecord(E_TYPE_SPEEDPOINT, &UValue::oSpeedPoint, a_roValue);
}

const TSpeedPoint& CVariant::getSpeedPoint() const
{
    return getRecord(E_TYPE_SPEEDPOINT, &UValue::oSpeedPoint, s_oNoSpeedPoint);
}

void CVariant::setErrorListEntry(const TErrorListEntry& a_roValue)
{
    setHeapRecord(E_TYPE_ERRORLISTENTRY, &UValue::poErrorListEntry, a_roValue);
}

TErrorListEntry CVariant::getErrorListEntry() const
{
    return getHeapRecord(E_TYPE_ERRORLISTENTRY, &UValue::poErrorListEntry);
}

void CVariant::setAsoAngle(const TAsoAngle& a_roValue)
{
    setRecord(E_TYPE_ASOANGLE, &UValue::oAsoAngle, a_roValue);
}

const TAsoAngle& CVariant::getAsoAngle() const
{
    return getRecord(E_TYPE_ASOANGLE, &UValue::oAsoAngle, s_oNoAsoAngle);
}

void CVariant::setAlarmLogEntry(const TAlarmLogEntry& a_roValue)
{
    setHeapRecord(E_TYPE_ALARMLOGENTRY, &UValue::poAlarmLogEntry, a_roValue);
}

TAlarmLogEntry CVariant::getAlarmLogEntry() const
{
    return getHeapRecord(E_TYPE_ALARMLOGENTRY, &UValue::poAlarmLogEntry);
}

// The by-value getters copy out before the temporary fallback ends.

void CVariant::setTemperatureTimestamp(const TTemperatureTimestamp& a_roValue)
{
    setRecord(E_TYPE_TEMPERATURE_TIMESTAMP, &UValue::oTemperatureTimestamp, a_roValue);
}

TTemperatureTimestamp CVariant::getTemperatureTimestamp() const
{
    return getRecord(E_TYPE_TEMPERATURE_TIMESTAMP, &UValue::oTemperatureTimestamp, TTemperatureTimestamp());
}

void CVariant::setDeviceId(const CDeviceID& a_roValue)
{
    setRecord(E_TYPE_DEVICE_ID, &UValue::oDeviceId, a_roValue);
}

CDeviceID CVariant::getDeviceId() const
{
    return getRecord(E_TYPE_DEVICE_ID, &UValue::oDeviceId, CDeviceID());
}

void CVariant::setVersionNumber(const NFirmware::CVersion& a_roValue)
{
    setRecord(E_TYPE_VERSION_NUMBER, &UValue::oVersionNumber, a_roValue);
}

NFirmware::CVersion CVariant::getVersionNumber() const
{
    return getRecord(E_TYPE_VERSION_NUMBER, &UValue::oVersionNumber, NFirmware::CVersion());
}

// Arrays.

template <typename TElement>
void CVariant::setArray(EType a_eType, QVector<TElement>* UValue::*a_pMember, const TElement* a_ptElements,
    quint32 a_ui32Count)
{
    // QVector cannot hold more than int elements; such a count is no value
    // any device could carry.
    if (a_ui32Count > static_cast<quint32>(std::numeric_limits<int>::max()) / sizeof(TElement))
        a_ui32Count = 0;
    // Copied first: the elements may come from this value's own vector.
    QVector<TElement> oElements(static_cast<int>(a_ui32Count), TElement(0));
    // A null pointer with a count of 4 stores four zeros in a real vector.
    if (a_ptElements != nullptr && a_ui32Count > 0)
        std::memcpy(oElements.data(), a_ptElements, a_ui32Count * sizeof(TElement));
    // May be set before clear, which does not touch the count.
    m_ui32Count = a_ui32Count;
    if (m_eType != a_eType)
    {
        clear();
        m_eType = a_eType;
        // After clear the payload may still hold bytes of an inline type; without this line they
        // would be taken for a vector's address below.
        m_uValue.*a_pMember = nullptr;
    }
    QVector<TElement>*& rpoVector = m_uValue.*a_pMember;
    // An array of the same type keeps its vector object and only gets new contents.
    if (rpoVector != nullptr)
        *rpoVector = oElements;
    else
        rpoVector = new QVector<TElement>(oElements);
}

template <typename TElement>
QVector<TElement> CVariant::getArray(EType a_eType, QVector<TElement>* UValue::*a_pMember) const
{
    if (m_eType != a_eType)
        return QVector<TElement>();
    const QVector<TElement>* poVector = m_uValue.*a_pMember;
    // Only the count is known so far: after resetType(E_TYPE_F32ARRAY, 4) this gives four times
    // 0.0.
    if (poVector == nullptr)
        return zeros<TElement>(m_ui32Count);
    return *poVector;
}

// The vector overload passes its data and size to the same setArray, so both setters follow the
// same rules for counts.
#define QFT_VARIANT_ARRAY(Name, Type, Member, Code)                                                                   \
    void CVariant::set##Name##Array(const Type* a_ptElements, quint32 a_ui32Count)                                    \
    {                                                                                                                 \
        setArray<Type>(Code, &UValue::Member, a_ptElements, a_ui32Count);                                             \
    }                                                                                                                 \
    void CVariant::set##Name##Array(const QVector<Type>& a_roElements)                                                \
    {                                                                                                                 \
        setArray<Type>(Code, &UValue::Member, a_roElements.constData(), static_cast<quint32>(a_roElements.size()));   \
    }                                                                                                                 \
    QVector<Type> CVariant::get##Name##Array() const                                                                  \
    {                                                                                                                 \
        return getArray<Type>(Code, &UValue::Member);                                                                 \
    }

// Member and code must pair up as in visitArrayMember, since freeHeap and copyPayloadFrom find the
// vector through it.
QFT_VARIANT_ARRAY(UI64, quint64, poUI64Array, E_TYPE_UI64ARRAY)
QFT_VARIANT_ARRAY(F64, double, poF64Array, E_TYPE_F64ARRAY)
QFT_VARIANT_ARRAY(F32, float, poF32Array, E_TYPE_F32ARRAY)
QFT_VARIANT_ARRAY(UI8, quint8, poUI8Array, E_TYPE_UI8ARRAY)
QFT_VARIANT_ARRAY(UI16, quint16, poUI16Array, E_TYPE_UI16ARRAY)
QFT_VARIANT_ARRAY(UI32, quint32, poUI32Array, E_TYPE_UI32ARRAY)

#undef QFT_VARIANT_ARRAY
