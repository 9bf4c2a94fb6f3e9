#ifndef QFT_FIRMWARE_DEVICE_VARIANT_H
#define QFT_FIRMWARE_DEVICE_VARIANT_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

namespace NIgxt
{

// One device variant: the plain device identity (family, model number,
// manufacturer) plus the extended device id the device reports beside it.
// Two process-wide registries, filled while the built-in variants below are
// constructed, give a variant its display name or make it an alias of
// another variant.
class CDeviceID
{
public:
    typedef QHash<quint64, QByteArray> TNameRegistry;
    typedef QHash<quint64, const CDeviceID*> TAliasRegistry;

    CDeviceID();
    CDeviceID(const CDeviceID& a_roOther) = default;
    CDeviceID& operator=(const CDeviceID& a_roOther) = default;
    // Registers a_roName under this variant's key and, when a_poAlias is
    // given, a_poAlias as the variant it stands for; a later registration
    // of the same key replaces an earlier one.
    CDeviceID(quint8 a_ui8Family, quint16 a_ui16Number, quint8 a_ui8Manufacturer, quint32 a_ui32ExtendedDeviceId,
              const QByteArray& a_roName, const CDeviceID* a_poAlias);
    // A variant as a device reports it; with a_bResolveAlias an alias
    // becomes the variant it stands for.
    CDeviceID(quint8 a_ui8Family, quint16 a_ui16Number, quint8 a_ui8Manufacturer, quint32 a_ui32ExtendedDeviceId,
              bool a_bResolveAlias);
    // The same from a packed identity (family << 24 | number << 8 |
    // manufacturer).
    CDeviceID(quint32 a_ui32PackedId, quint32 a_ui32ExtendedDeviceId, bool a_bResolveAlias);
    virtual ~CDeviceID() = default;

    void setId(quint32 a_ui32PackedId);
    quint32 getId() const;
    // packed identity << 32 | extended device id
    quint64 getKey() const;

    quint8 getFamily() const { return family; }
    quint16 getNumber() const { return number; }
    quint8 getManufacturer() const { return manufacturer; }
    quint32 getExtendedDeviceId() const { return extendedDeviceId; }

    bool operator==(const CDeviceID& a_roOther) const;
    bool operator!=(const CDeviceID& a_roOther) const;

    // "family.number.manufacturer [extended id as 8 hex digits]"
    QString toString() const;
    // The registered name, else that of DEVICE_UNKNOWN, translated in the
    // context "NIgxt::CDeviceID".
    QString name() const;
    // One step only: the alias target's own alias is not followed.
    void resolveAlias();

    static TNameRegistry& nameRegistry();
    static TAliasRegistry& aliasRegistry();

    // The built-in variants. Extended id 0xFF (family 1) or 0xFFFFFFFF
    // (families 2 to 5) marks the UNDETERMINED entry that stands for every
    // variant of its family, number and manufacturer.
    static const CDeviceID DEVICE_UNKNOWN;
    static const CDeviceID DEVICE_IGX3P_3X1_06;
    static const CDeviceID DEVICE_IGX3P_3X1_12;
    static const CDeviceID DEVICE_IGX3P_UNDETERMINED;
    static const CDeviceID DEVICE_IGX3_3X1_06;
    static const CDeviceID DEVICE_IGX3_3X1_12;
    static const CDeviceID DEVICE_IGX3_UNDETERMINED;
    static const CDeviceID DEVICE_IGX4_4X2_16_VENTRIA;
    static const CDeviceID DEVICE_IGX4_4X2_12_VENTRIA;
    static const CDeviceID DEVICE_IGX4_4X1_08_VENTRIA;
    static const CDeviceID DEVICE_IGX4_VENTRIA_UNDETERMINED;
    static const CDeviceID DEVICE_IGX4_4X2_16;
    static const CDeviceID DEVICE_IGX4_4X2_12;
    static const CDeviceID DEVICE_IGX4_4X1_08;
    static const CDeviceID DEVICE_IGX4_4X2_16_ZS;
    static const CDeviceID DEVICE_IGX4_4X2_16_HE;
    static const CDeviceID DEVICE_IGX4_4X2_12_HE;
    static const CDeviceID DEVICE_IGX4_4X1_08_HE;
    static const CDeviceID DEVICE_IGX4_UNDETERMINED;
    static const CDeviceID DEVICE_IGX4P_4X2_16;
    static const CDeviceID DEVICE_IGX4P_4X2_16_ZS;
    static const CDeviceID DEVICE_IGX4P_UNDETERMINED;
    static const CDeviceID DEVICE_IGX5_5X1_08_SE;
    static const CDeviceID DEVICE_IGX5SE_UNDETERMINED;
    static const CDeviceID DEVICE_IGX5_5X2_20_KESTA;
    static const CDeviceID DEVICE_IGX5_KESTA_UNDETERMINED;
    static const CDeviceID DEVICE_IGX5_5X2_24;
    static const CDeviceID DEVICE_IGX5_5X2_20;
    static const CDeviceID DEVICE_IGX5_5X2_16;
    static const CDeviceID DEVICE_IGX5_5X2_16_ZS;
    static const CDeviceID DEVICE_IGX5_UNDETERMINED;
    static const CDeviceID DEVICE_IGX5P_5X2_24;
    static const CDeviceID DEVICE_IGX5P_UNDETERMINED;
    static const CDeviceID DEVICE_IGX6_6X2_24_KESTA;
    static const CDeviceID DEVICE_IGX6_KESTA_UNDETERMINED;
    static const CDeviceID DEVICE_IGX6_6X2_24;
    static const CDeviceID DEVICE_IGX6_UNDETERMINED;
    static const CDeviceID DEVICE_IGX6_6X2_24_MS;
    static const CDeviceID DEVICE_IGX6MS_UNDETERMINED;
    static const CDeviceID DEVICE_IGX8_NO_EXTENDED_ID;
    static const CDeviceID DEVICE_IGX8_852_24;
    static const CDeviceID DEVICE_IGX8_852_16;
    static const CDeviceID DEVICE_IGX8_851_12;
    static const CDeviceID DEVICE_IGX8_UNDETERMINED;
    static const CDeviceID DEVICE_IGX1_1X1_04;
    static const CDeviceID DEVICE_IGX1_1X1_06;
    static const CDeviceID DEVICE_IGX1_1X1_08;
    static const CDeviceID DEVICE_IGX1_UNDETERMINED;
    static const CDeviceID DEVICE_TRELIN;
    static const CDeviceID DEVICE_TRELIN_UNDETERMINED;
    static const CDeviceID DEVICE_TRELIN3;
    static const CDeviceID DEVICE_TRELIN3_UNDETERMINED;
    static const CDeviceID DEVICE_ROTAVO300;
    static const CDeviceID DEVICE_ROTAVO_UNDETERMINED;
    static const CDeviceID DEVICE_NOXEL;
    static const CDeviceID DEVICE_NOXA_UNDETERMINED;
    static const CDeviceID DEVICE_SKARN_DC_ESP;
    static const CDeviceID DEVICE_SKARN_DC_ESP_UNDETERMINED;
    static const CDeviceID DEVICE_SKARN_DC_COP;
    static const CDeviceID DEVICE_SKARN_DC_COP_UNDETERMINED;

private:
    quint8 family;
    quint16 number;
    quint8 manufacturer;
    quint32 extendedDeviceId;
};

} // namespace NIgxt

#endif
