/*
 * Identifies a device variant by family, number, manufacturer and an extended id, and finds its
 * translated name. The constants at the end fill two shared registries, one for names and one for
 * aliases, while the program's static objects are being initialized. Both registries use a 64-bit
 * key packed from all four values. Later objects built from a device's numbers look themselves up
 * there: on request an alias replaces their values at construction, and the name is fetched
 * whenever it is asked for. Lookups made before the constants exist find nothing.
 */
#include "firmware/device_variant.h"

#include <QCoreApplication>

namespace NIgxt
{

// All zero gives the same key as DEVICE_UNKNOWN, so a default object compares equal to it and has
// its name.
CDeviceID::CDeviceID() : family(0), number(0), manufacturer(0), extendedDeviceId(0)
{
}

// The registering constructor, used for the built-in table. It stores the name under the object's
// own key but does not resolve the alias, so DEVICE_IGX4_4X2_16_HE keeps extended id 0x2C801 and
// its own name. The alias is kept as a pointer, so its target must live as long as aliases are
// resolved; the static constants do.
CDeviceID::CDeviceID(quint8 a_ui8Family, quint16 a_ui16Number, quint8 a_ui8Manufacturer,
                     quint32 a_ui32ExtendedDeviceId, const QByteArray& a_roName, const CDeviceID* a_poAlias)
    : family(a_ui8Family),
      number(a_ui16Number),
      manufacturer(a_ui8Manufacturer),
      extendedDeviceId(a_ui32ExtendedDeviceId)
{
    // The key is computed from the fields, so this must come after they are initialized.
    nameRegistry().insert(getKey(), a_roName);
    if (a_poAlias != nullptr)
        aliasRegistry().insert(getKey(), a_poAlias);
}

// Registers nothing. With a_bResolveAlias the object may end up with other values than those
// passed in; without it they stay exactly as given, which is what a caller needs to tell an
// aliased variant from its target.
CDeviceID::CDeviceID(quint8 a_ui8Family, quint16 a_ui16Number, quint8 a_ui8Manufacturer,
                     quint32 a_ui32ExtendedDeviceId, bool a_bResolveAlias)
    : family(a_ui8Family),
      number(a_ui16Number),
      manufacturer(a_ui8Manufacturer),
      extendedDeviceId(a_ui32ExtendedDeviceId)
{
    if (a_bResolveAlias)
        resolveAlias();
}

CDeviceID::CDeviceID(quint32 a_ui32PackedId, quint32 a_ui32ExtendedDeviceId, bool a_bResolveAlias)
    : family(0), number(0), manufacturer(0), extendedDeviceId(a_ui32ExtendedDeviceId)
{
    // The packed id must be unpacked before the alias lookup, because the key includes family,
    // number and manufacturer.
    setId(a_ui32PackedId);
    if (a_bResolveAlias)
        resolveAlias();
}

// Family is in bits 24 to 31, number in 8 to 23 and manufacturer in 0 to 7; the casts cut off the
// higher bits. 0x01000B01 gives 1.11.1. The extended id is left as it was, and no alias is
// resolved.
void CDeviceID::setId(quint32 a_ui32PackedId)
{
    family = static_cast<quint8>(a_ui32PackedId >> 24);
    number = static_cast<quint16>(a_ui32PackedId >> 8);
    manufacturer = static_cast<quint8>(a_ui32PackedId);
}

// The exact inverse of setId: 1.5.1 gives 0x01000501. Widening to 32 bits before the shift keeps a
// family of 128 or more out of the sign bit of an int.
quint32 CDeviceID::getId() const
{
    return (static_cast<quint32>(family) << 24) | (static_cast<quint32>(number) << 8) |
           static_cast<quint32>(manufacturer);
}

// The packed id fills the upper half and the extended id the lower, so variants of one model get
// separate keys: 1.5.1 with 0xC801 gives 0x010005010000C801. The cast has to come before the
// shift, since shifting a 32-bit value by 32 is undefined.
quint64 CDeviceID::getKey() const
{
    return (static_cast<quint64>(getId()) << 32) | extendedDeviceId;
}

// Compares the same four values that make up the key, so equal objects share their registry
// entries. Aliases play no part: an unresolved HE variant differs from its target.
bool CDeviceID::operator==(const CDeviceID& a_roOther) const
{
    return family == a_roOther.family && number == a_roOther.number && manufacturer == a_roOther.manufacturer &&
           extendedDeviceId == a_roOther.extendedDeviceId;
}

bool CDeviceID::operator!=(const CDeviceID& a_roOther) const
{
    return !(*this == a_roOther);
}

QString CDeviceID::toString() const
{
    return QString("%1.%2.%3 [%4]")
        .arg(family)
        .arg(number)
        .arg(manufacturer)
        .arg(extendedDeviceId, 8, 16, QLatin1Char('0'));
}

// The lookup needs an exact match of all four values. An unlisted extended id does not fall back
// to its model's UNDETERMINED entry but to DEVICE_UNKNOWN, and so does DEVICE_IGX8_NO_EXTENDED_ID,
// which has no entry.
QString CDeviceID::name() const
{
    const TNameRegistry& roNames = nameRegistry();
    TNameRegistry::const_iterator itName = roNames.constFind(getKey());
    if (itName == roNames.constEnd())
        itName = roNames.constFind(DEVICE_UNKNOWN.getKey());
    // Reached when even DEVICE_UNKNOWN is not registered yet, as during early static
    // initialization.
    if (itName == roNames.constEnd())
        return QString();
    // Translated at each call, so the result follows the translators installed at that moment. The
    // context must stay the same as in the QT_TRANSLATE_NOOP marks below, or no translation is
    // found.
    return QCoreApplication::translate("NIgxt::CDeviceID", itName.value().constData());
}

// Takes over all four values of the target, so 1.5.1 with 0x2C801 becomes 1.5.1 with 0xC801, equal
// to DEVICE_IGX4_4X2_16 and named like it. Only one step is made: an alias of the target itself is
// not followed. Without an entry the object stays as it is.
void CDeviceID::resolveAlias()
{
    const TAliasRegistry& roAliases = aliasRegistry();
    const TAliasRegistry::const_iterator itAlias = roAliases.constFind(getKey());
    if (itAlias == roAliases.constEnd() || itAlias.value() == nullptr || itAlias.value() == this)
        return;
    *this = *itAlias.value();
}

// A local static is built on first use, so the registry exists before the first constant registers
// itself, whatever the order in which source files are initialized. A plain static member would
// not give that guarantee.
CDeviceID::TNameRegistry& CDeviceID::nameRegistry()
{
    static TNameRegistry s_oRegistry;
    return s_oRegistry;
}

CDeviceID::TAliasRegistry& CDeviceID::aliasRegistry()
{
    static TAliasRegistry s_oRegistry;
    return s_oRegistry;
}

// The built-in variants, in registration order. They live in this file so
// that whoever asks a variant for its name also links the table that fills
// the registry.
const CDeviceID CDeviceID::DEVICE_UNKNOWN(0, 0, 0, 0, QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "unknown"), nullptr);
// QT_TRANSLATE_NOOP only marks the text for extraction and leaves the literal as it is, so the
// registry holds the untranslated source text.
const CDeviceID CDeviceID::DEVICE_IGX3P_3X1_06(1, 10, 1, 0xA601,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX3+ 3x1.06"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX3P_3X1_12(1, 10, 1, 0xAC01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX3+ 3x1.12"), nullptr);
// An UNDETERMINED entry is an ordinary variant with its own extended id: 0xFF throughout family 1,
// 0xFFFFFFFF in families 2 to 5. Code that wants it for an unlisted id has to choose it
// explicitly.
const CDeviceID CDeviceID::DEVICE_IGX3P_UNDETERMINED(1, 10, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX3+ 3xx.xx IGX3+ UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX3_3X1_06(1, 7, 1, 0xA601,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX3 3x1.06"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX3_3X1_12(1, 7, 1, 0xAC01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX3 3x1.12"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX3_UNDETERMINED(1, 7, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX3 3xx.xx UNDETERMINED"), nullptr);
// Manufacturer 7 alone separates these from the entries for 1.5.1, which reuse the extended ids
// 0xC801, 0xC601 and 0xA801.
const CDeviceID CDeviceID::DEVICE_IGX4_4X2_16_VENTRIA(1, 5, 7, 0xC801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x2.16 Ventria"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX4_4X2_12_VENTRIA(1, 5, 7, 0xC601,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x2.12 Ventria"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX4_4X1_08_VENTRIA(1, 5, 7, 0xA801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x1.08 Ventria"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX4_VENTRIA_UNDETERMINED(1, 5, 7, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4xx.xx Ventria UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX4_4X2_16(1, 5, 1, 0xC801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x2.16"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX4_4X2_12(1, 5, 1, 0xC601,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x2.12"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX4_4X1_08(1, 5, 1, 0xA801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x1.08"), nullptr);
// Has no alias, so unlike the HE variants below it stays a variant of its own when aliases are
// resolved.
const CDeviceID CDeviceID::DEVICE_IGX4_4X2_16_ZS(1, 5, 1, 0x4C801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x2.16 ZS"), nullptr);
// Objects built with these values and alias resolution turn into the target, so compare them with
// DEVICE_IGX4_4X2_16, not with this constant. Only the target's address is stored here, but the
// target must be constructed before anyone resolves the alias.
const CDeviceID CDeviceID::DEVICE_IGX4_4X2_16_HE(1, 5, 1, 0x2C801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x2.16 HE"), &DEVICE_IGX4_4X2_16);
const CDeviceID CDeviceID::DEVICE_IGX4_4X2_12_HE(1, 5, 1, 0x2C601,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x2.12 HE"), &DEVICE_IGX4_4X2_12);
const CDeviceID CDeviceID::DEVICE_IGX4_4X1_08_HE(1, 5, 1, 0x2A801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4x1.08 HE"), &DEVICE_IGX4_4X1_08);
const CDeviceID CDeviceID::DEVICE_IGX4_UNDETERMINED(1, 5, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4 4xx.xx UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX4P_4X2_16(1, 11, 1, 0xC801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4+ 4x2.16"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX4P_4X2_16_ZS(1, 11, 1, 0x4C801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4+ 4x2.16 ZS"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX4P_UNDETERMINED(1, 11, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX4+ 4xx.xx IGX4+ UNDETERMINED"), nullptr);
// Extended ids repeat between models: 0xA801 also occurs under 1.5.1 and 1.13.1, so it identifies
// a variant only together with the other three values.
const CDeviceID CDeviceID::DEVICE_IGX5_5X1_08_SE(1, 15, 1, 0xA801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5 5x1.08 SE"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5SE_UNDETERMINED(1, 15, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5-SE 5xx.xx IGX5-SE UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5_5X2_20_KESTA(1, 9, 3, 0xCA01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5 5x2.20 KESTA"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5_KESTA_UNDETERMINED(1, 9, 3, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5 5xx.xx KESTA UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5_5X2_24(1, 9, 1, 0xCC01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5 5x2.24"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5_5X2_20(1, 9, 1, 0xCA01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5 5x2.20"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5_5X2_16(1, 9, 1, 0xC801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5 5x2.16"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5_5X2_16_ZS(1, 9, 1, 0x4C801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5 5x2.16 ZS"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5_UNDETERMINED(1, 9, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5 5xx.xx UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5P_5X2_24(1, 12, 1, 0xCC01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5+ 5x2.24"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX5P_UNDETERMINED(1, 12, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX5+ 5xx.xx IGX5+ UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX6_6X2_24_KESTA(1, 6, 3, 0x24C01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX6 6x2.24 KESTA"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX6_KESTA_UNDETERMINED(1, 6, 3, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX6 6xx.xx KESTA UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX6_6X2_24(1, 6, 1, 0x24C01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX6 6x2.24"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX6_UNDETERMINED(1, 6, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX6 6xx.xx UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX6_6X2_24_MS(1, 16, 1, 0x24C01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX6 6x2.24 MS"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX6MS_UNDETERMINED(1, 16, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX6-MS 6xx.xx IGX6-MS UNDETERMINED"), nullptr);
// Registers nothing: the model's devices before extended ids existed.
const CDeviceID CDeviceID::DEVICE_IGX8_NO_EXTENDED_ID(1, 1, 1, 0, true);
// These share 1.1.1 with the constant above, whose extended id is 0; only the extended id tells
// them apart.
const CDeviceID CDeviceID::DEVICE_IGX8_852_24(1, 1, 1, 0x14C01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX8 852.24"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX8_852_16(1, 1, 1, 0x14801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX8 852.16"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX8_851_12(1, 1, 1, 0x12C01,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX8 851.12"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX8_UNDETERMINED(1, 1, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX8 85x.xx UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX1_1X1_04(1, 13, 1, 0xA401,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX1 1x1.04"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX1_1X1_06(1, 13, 1, 0xA601,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX1 1x1.06"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX1_1X1_08(1, 13, 1, 0xA801,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX1 1x1.08"), nullptr);
const CDeviceID CDeviceID::DEVICE_IGX1_UNDETERMINED(1, 13, 1, 0xFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "IGX1 1xx.xx UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_TRELIN(2, 1, 1, 0x2, QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "Trelin"), nullptr);
const CDeviceID CDeviceID::DEVICE_TRELIN_UNDETERMINED(2, 1, 1, 0xFFFFFFFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "Trelin UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_TRELIN3(2, 2, 1, 0x2, QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "Trelin3"), nullptr);
const CDeviceID CDeviceID::DEVICE_TRELIN3_UNDETERMINED(2, 2, 1, 0xFFFFFFFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "Trelin3 UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_ROTAVO300(3, 1, 1, 0x2, QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "Rotavo300"), nullptr);
const CDeviceID CDeviceID::DEVICE_ROTAVO_UNDETERMINED(3, 1, 1, 0xFFFFFFFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "Rotavo UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_NOXEL(4, 6, 1, 0x1, QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "Noxel"), nullptr);
// Covers number 6 only, like DEVICE_NOXEL; another family 4 number, such as 4.1.1, gets the name
// of DEVICE_UNKNOWN.
const CDeviceID CDeviceID::DEVICE_NOXA_UNDETERMINED(4, 6, 1, 0xFFFFFFFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "Noxa UNDETERMINED"), nullptr);
const CDeviceID CDeviceID::DEVICE_SKARN_DC_ESP(5, 1, 1, 0x2,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "SKARN-DC ESP"), nullptr);
const CDeviceID CDeviceID::DEVICE_SKARN_DC_ESP_UNDETERMINED(5, 1, 1, 0xFFFFFFFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "SKARN-DC ESP UNDETERMINED"), nullptr);
// Shares extended id 0x2 with DEVICE_SKARN_DC_ESP and differs by number, 3 instead of 1. Number 2
// of this family has no entry.
const CDeviceID CDeviceID::DEVICE_SKARN_DC_COP(5, 3, 1, 0x2,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "SKARN-DC COP"), nullptr);
const CDeviceID CDeviceID::DEVICE_SKARN_DC_COP_UNDETERMINED(5, 3, 1, 0xFFFFFFFF,
    QT_TRANSLATE_NOOP("NIgxt::CDeviceID", "SKARN-DC COP UNDETERMINED"), nullptr);

} // namespace NIgxt
