#ifndef QFT_FIRMWARE_DEVICE_ID_H
#define QFT_FIRMWARE_DEVICE_ID_H

#include <QtGlobal>

// Identity of a device type: family, model number within the family and
// manufacturer. On the wire: family, number (2 bytes, big-endian),
// manufacturer.
class CDeviceID
{
public:
    // CDeviceID(0) is 0.0.0.
    CDeviceID(quint8 a_ui8Family = 0, quint16 a_ui16Number = 0, quint8 a_ui8Manufacturer = 0);

    bool set(quint8 a_ui8Family, quint16 a_ui16Number, quint8 a_ui8Manufacturer);
    bool set(const CDeviceID& a_roOther);

    quint8 getFamily() const { return family; }
    void setFamily(quint8 a_ui8Family) { family = a_ui8Family; }
    quint16 getNumber() const { return m_ui16Number; }
    void setNumber(quint16 a_ui16Number) { m_ui16Number = a_ui16Number; }
    quint8 getManufacturer() const { return manufacturer; }
    void setManufacturer(quint8 a_ui8Manufacturer) { manufacturer = a_ui8Manufacturer; }

    static quint32 getSize();

    // 1 done; 2 when a_ui8Size is not 4 (nothing written or read).
    quint32 serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const;
    quint32 parse(const quint8* a_pui8Data, quint8 a_ui8Size);

    // Reads "family.number.manufacturer", splitting a_pcText in place; the
    // rules of NFirmware::CVersion::fromString.
    bool fromString(char* a_pcText, const char* a_pcDelimiters);

    int compare(const CDeviceID& a_roOther) const;
    int compareFamily(const CDeviceID& a_roOther) const;
    int compareNumber(const CDeviceID& a_roOther) const;
    int compareManufacturer(const CDeviceID& a_roOther) const;

    bool operator==(const CDeviceID& a_roOther) const { return compare(a_roOther) == 0; }
    bool operator!=(const CDeviceID& a_roOther) const { return compare(a_roOther) != 0; }

    // Characters getDeviceIDString needs; allocate one more and pass that as
    // the size.
    quint8 getDeviceIDStringLength() const;
    // Writes "<manufacturer> <family> <model> " (the model only for families
    // 1 to 5), always NUL-terminated. Below the needed length nothing is
    // written and the needed length is returned; otherwise the length of the
    // full text.
    quint32 getDeviceIDString(char* a_pcBuffer, quint8 a_ui8Size) const;

    // snprintf(a_pcBuffer, a_ui32Size, "%s ", a_pcName): returns the length
    // of the whole piece whether or not it fitted.
    static int appendName(char* a_pcBuffer, quint32 a_ui32Size, const char* a_pcName);

    // Name tables; each ends with its "UNKNOWN" entry for values past it.
    static const quint32 MANUFACTURER_NAME_COUNT = 8;
    static const quint32 FAMILY_NAME_COUNT = 6;
    static const quint32 MODEL_NAME_COUNT_FAMILY1 = 17;
    static const quint32 MODEL_NAME_COUNT_FAMILY2 = 3;
    static const quint32 MODEL_NAME_COUNT_FAMILY3 = 2;
    static const quint32 MODEL_NAME_COUNT_FAMILY4 = 7;
    static const quint32 MODEL_NAME_COUNT_FAMILY5 = 4;
    static const char* const manufacturerNames[MANUFACTURER_NAME_COUNT + 1];
    static const char* const familyNames[FAMILY_NAME_COUNT + 1];
    static const char* const modelNamesFamily1[MODEL_NAME_COUNT_FAMILY1 + 1];
    static const char* const modelNamesFamily2[MODEL_NAME_COUNT_FAMILY2 + 1];
    static const char* const modelNamesFamily3[MODEL_NAME_COUNT_FAMILY3 + 1];
    static const char* const modelNamesFamily4[MODEL_NAME_COUNT_FAMILY4 + 1];
    static const char* const modelNamesFamily5[MODEL_NAME_COUNT_FAMILY5 + 1];

private:
    // The names getDeviceIDString writes; a_ppcModel is null when no model
    // part follows.
    void names(const char** a_ppcManufacturer, const char** a_ppcFamily, const char** a_ppcModel) const;

    quint8 family;
    quint16 m_ui16Number;
    quint8 manufacturer;
};

#endif
