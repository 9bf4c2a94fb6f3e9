/*
 * Checks device variants, ids made of family, number, manufacturer and a 32-bit extended id, and
 * the two registries behind them. Both registries are shared by all tests and use the 64-bit key:
 * one gives a name, the other the variant that an alias stands for. Constructing a variant with a
 * name enters it; constructing one from numbers with the flag true looks up an alias. name() looks
 * up the text, falls back to that of key 0 and translates it. Tests that change the registries put
 * them back, because others count the entries.
 */
#include "firmware/device_variant.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using NIgxt::CDeviceID;

namespace
{

// Marks every text it translates in the variant context, so a test sees
// that the name went through the translation.
class CMarkingTranslator : public QTranslator
{
public:
    QString translate(const char* a_pcContext, const char* a_pcSourceText, const char* a_pcDisambiguation,
                      int a_iCount) const override
    {
        Q_UNUSED(a_pcDisambiguation);
        Q_UNUSED(a_iCount);
        // A null QString for a foreign context lets Qt go on to the next translator or to the
        // source text.
        if (qstrcmp(a_pcContext, "NIgxt::CDeviceID") != 0)
            return QString();
        return QStringLiteral("<%1>").arg(QString::fromLatin1(a_pcSourceText));
    }
    // A QTranslator with no file loaded calls itself empty, and installTranslator returns false
    // for an empty one. Without this override the translator test would stop at its ASSERT_TRUE.
    bool isEmpty() const override { return false; }
};

struct TVariantRow
{
    // A pointer, not a copy: the table may be set up before the constants are constructed, when
    // their addresses are already fixed but their values are not. poAlias is an address as well,
    // since it is compared with the pointer in the registry.
    const CDeviceID* poConstant;
    quint8 ui8Family;
    quint16 ui16Number;
    quint8 ui8Manufacturer;
    // Separates variants that share the three numbers before it; the rows for 1.5.1 differ in this
    // field.
    quint32 ui32ExtendedDeviceId;
    const char* pcName;       // null: registers no name
    const CDeviceID* poAlias; // null: no alias
};

// The built-in table, row by row.
const TVariantRow VARIANT_TABLE[] = {
        {&CDeviceID::DEVICE_UNKNOWN, 0, 0, 0, 0u, "unknown", nullptr},
        {&CDeviceID::DEVICE_IGX3P_3X1_06, 1, 10, 1, 0xA601u, "IGX3+ 3x1.06", nullptr},
        {&CDeviceID::DEVICE_IGX3P_3X1_12, 1, 10, 1, 0xAC01u, "IGX3+ 3x1.12", nullptr},
        {&CDeviceID::DEVICE_IGX3P_UNDETERMINED, 1, 10, 1, 0xFFu, "IGX3+ 3xx.xx IGX3+ UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX3_3X1_06, 1, 7, 1, 0xA601u, "IGX3 3x1.06", nullptr},
        {&CDeviceID::DEVICE_IGX3_3X1_12, 1, 7, 1, 0xAC01u, "IGX3 3x1.12", nullptr},
        {&CDeviceID::DEVICE_IGX3_UNDETERMINED, 1, 7, 1, 0xFFu, "IGX3 3xx.xx UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX4_4X2_16_VENTRIA, 1, 5, 7, 0xC801u, "IGX4 4x2.16 Ventria", nullptr},
        {&CDeviceID::DEVICE_IGX4_4X2_12_VENTRIA, 1, 5, 7, 0xC601u, "IGX4 4x2.12 Ventria", nullptr},
        {&CDeviceID::DEVICE_IGX4_4X1_08_VENTRIA, 1, 5, 7, 0xA801u, "IGX4 4x1.08 Ventria", nullptr},
        {&CDeviceID::DEVICE_IGX4_VENTRIA_UNDETERMINED, 1, 5, 7, 0xFFu, "IGX4 4xx.xx Ventria UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX4_4X2_16, 1, 5, 1, 0xC801u, "IGX4 4x2.16", nullptr},
        {&CDeviceID::DEVICE_IGX4_4X2_12, 1, 5, 1, 0xC601u, "IGX4 4x2.12", nullptr},
        {&CDeviceID::DEVICE_IGX4_4X1_08, 1, 5, 1, 0xA801u, "IGX4 4x1.08", nullptr},
        {&CDeviceID::DEVICE_IGX4_4X2_16_ZS, 1, 5, 1, 0x4C801u, "IGX4 4x2.16 ZS", nullptr},
        {&CDeviceID::DEVICE_IGX4_4X2_16_HE, 1, 5, 1, 0x2C801u, "IGX4 4x2.16 HE", &CDeviceID::DEVICE_IGX4_4X2_16},
        {&CDeviceID::DEVICE_IGX4_4X2_12_HE, 1, 5, 1, 0x2C601u, "IGX4 4x2.12 HE", &CDeviceID::DEVICE_IGX4_4X2_12},
        {&CDeviceID::DEVICE_IGX4_4X1_08_HE, 1, 5, 1, 0x2A801u, "IGX4 4x1.08 HE", &CDeviceID::DEVICE_IGX4_4X1_08},
        {&CDeviceID::DEVICE_IGX4_UNDETERMINED, 1, 5, 1, 0xFFu, "IGX4 4xx.xx UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX4P_4X2_16, 1, 11, 1, 0xC801u, "IGX4+ 4x2.16", nullptr},
        {&CDeviceID::DEVICE_IGX4P_4X2_16_ZS, 1, 11, 1, 0x4C801u, "IGX4+ 4x2.16 ZS", nullptr},
        {&CDeviceID::DEVICE_IGX4P_UNDETERMINED, 1, 11, 1, 0xFFu, "IGX4+ 4xx.xx IGX4+ UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX5_5X1_08_SE, 1, 15, 1, 0xA801u, "IGX5 5x1.08 SE", nullptr},
        {&CDeviceID::DEVICE_IGX5SE_UNDETERMINED, 1, 15, 1, 0xFFu, "IGX5-SE 5xx.xx IGX5-SE UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX5_5X2_20_KESTA, 1, 9, 3, 0xCA01u, "IGX5 5x2.20 KESTA", nullptr},
        {&CDeviceID::DEVICE_IGX5_KESTA_UNDETERMINED, 1, 9, 3, 0xFFu, "IGX5 5xx.xx KESTA UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX5_5X2_24, 1, 9, 1, 0xCC01u, "IGX5 5x2.24", nullptr},
        {&CDeviceID::DEVICE_IGX5_5X2_20, 1, 9, 1, 0xCA01u, "IGX5 5x2.20", nullptr},
        {&CDeviceID::DEVICE_IGX5_5X2_16, 1, 9, 1, 0xC801u, "IGX5 5x2.16", nullptr},
        {&CDeviceID::DEVICE_IGX5_5X2_16_ZS, 1, 9, 1, 0x4C801u, "IGX5 5x2.16 ZS", nullptr},
        {&CDeviceID::DEVICE_IGX5_UNDETERMINED, 1, 9, 1, 0xFFu, "IGX5 5xx.xx UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX5P_5X2_24, 1, 12, 1, 0xCC01u, "IGX5+ 5x2.24", nullptr},
        {&CDeviceID::DEVICE_IGX5P_UNDETERMINED, 1, 12, 1, 0xFFu, "IGX5+ 5xx.xx IGX5+ UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX6_6X2_24_KESTA, 1, 6, 3, 0x24C01u, "IGX6 6x2.24 KESTA", nullptr},
        {&CDeviceID::DEVICE_IGX6_KESTA_UNDETERMINED, 1, 6, 3, 0xFFu, "IGX6 6xx.xx KESTA UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX6_6X2_24, 1, 6, 1, 0x24C01u, "IGX6 6x2.24", nullptr},
        {&CDeviceID::DEVICE_IGX6_UNDETERMINED, 1, 6, 1, 0xFFu, "IGX6 6xx.xx UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX6_6X2_24_MS, 1, 16, 1, 0x24C01u, "IGX6 6x2.24 MS", nullptr},
        {&CDeviceID::DEVICE_IGX6MS_UNDETERMINED, 1, 16, 1, 0xFFu, "IGX6-MS 6xx.xx IGX6-MS UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX8_NO_EXTENDED_ID, 1, 1, 1, 0u, nullptr, nullptr},
        {&CDeviceID::DEVICE_IGX8_852_24, 1, 1, 1, 0x14C01u, "IGX8 852.24", nullptr},
        {&CDeviceID::DEVICE_IGX8_852_16, 1, 1, 1, 0x14801u, "IGX8 852.16", nullptr},
        {&CDeviceID::DEVICE_IGX8_851_12, 1, 1, 1, 0x12C01u, "IGX8 851.12", nullptr},
        {&CDeviceID::DEVICE_IGX8_UNDETERMINED, 1, 1, 1, 0xFFu, "IGX8 85x.xx UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_IGX1_1X1_04, 1, 13, 1, 0xA401u, "IGX1 1x1.04", nullptr},
        {&CDeviceID::DEVICE_IGX1_1X1_06, 1, 13, 1, 0xA601u, "IGX1 1x1.06", nullptr},
        {&CDeviceID::DEVICE_IGX1_1X1_08, 1, 13, 1, 0xA801u, "IGX1 1x1.08", nullptr},
        {&CDeviceID::DEVICE_IGX1_UNDETERMINED, 1, 13, 1, 0xFFu, "IGX1 1xx.xx UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_TRELIN, 2, 1, 1, 0x2u, "Trelin", nullptr},
        {&CDeviceID::DEVICE_TRELIN_UNDETERMINED, 2, 1, 1, 0xFFFFFFFFu, "Trelin UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_TRELIN3, 2, 2, 1, 0x2u, "Trelin3", nullptr},
        {&CDeviceID::DEVICE_TRELIN3_UNDETERMINED, 2, 2, 1, 0xFFFFFFFFu, "Trelin3 UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_ROTAVO300, 3, 1, 1, 0x2u, "Rotavo300", nullptr},
        {&CDeviceID::DEVICE_ROTAVO_UNDETERMINED, 3, 1, 1, 0xFFFFFFFFu, "Rotavo UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_NOXEL, 4, 6, 1, 0x1u, "Noxel", nullptr},
        {&CDeviceID::DEVICE_NOXA_UNDETERMINED, 4, 6, 1, 0xFFFFFFFFu, "Noxa UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_SKARN_DC_ESP, 5, 1, 1, 0x2u, "SKARN-DC ESP", nullptr},
        {&CDeviceID::DEVICE_SKARN_DC_ESP_UNDETERMINED, 5, 1, 1, 0xFFFFFFFFu, "SKARN-DC ESP UNDETERMINED", nullptr},
        {&CDeviceID::DEVICE_SKARN_DC_COP, 5, 3, 1, 0x2u, "SKARN-DC COP", nullptr},
        {&CDeviceID::DEVICE_SKARN_DC_COP_UNDETERMINED, 5, 3, 1, 0xFFFFFFFFu, "SKARN-DC COP UNDETERMINED", nullptr},
};

} // namespace

TEST(DeviceVariant, TableHoldsEveryRow)
{
    // The row count is fixed first, because the pair loop in the next test runs over 60 rows by
    // number.
    ASSERT_EQ(sizeof(VARIANT_TABLE) / sizeof(VARIANT_TABLE[0]), 60u);
    for (const TVariantRow& roRow : VARIANT_TABLE)
    {
        SCOPED_TRACE(roRow.pcName ? roRow.pcName : "(no name)");
        const CDeviceID& roId = *roRow.poConstant;
        EXPECT_EQ(roId.getFamily(), roRow.ui8Family);
        EXPECT_EQ(roId.getNumber(), roRow.ui16Number);
        EXPECT_EQ(roId.getManufacturer(), roRow.ui8Manufacturer);
        EXPECT_EQ(roId.getExtendedDeviceId(), roRow.ui32ExtendedDeviceId);
        // Without a translator the name is the registered text.
        EXPECT_EQ(roId.name(), QString::fromLatin1(roRow.pcName ? roRow.pcName : "unknown"));

        const CDeviceID::TNameRegistry& roNames = CDeviceID::nameRegistry();
        // A row without a name must be absent from the registry, not entered with an empty text.
        EXPECT_EQ(roNames.contains(roId.getKey()), roRow.pcName != nullptr);
        if (roRow.pcName != nullptr)
        {
            EXPECT_EQ(roNames.value(roId.getKey()), QByteArray(roRow.pcName));
        }

        const CDeviceID::TAliasRegistry& roAliases = CDeviceID::aliasRegistry();
        // Compared by address: the registry must point to the constant itself. For a row without
        // an alias the lookup returns its null default, which equals the row's null.
        EXPECT_EQ(roAliases.value(roId.getKey(), nullptr), roRow.poAlias);
    }
    // These are the 60 rows less the nameless one, and below them the three aliases. The loop
    // cannot see surplus entries, but the counts can. They hold only while tests that register
    // variants remove them again.
    EXPECT_EQ(CDeviceID::nameRegistry().size(), 59);
    EXPECT_EQ(CDeviceID::aliasRegistry().size(), 3);
}

TEST(DeviceVariant, NoTwoRowsShareAKey)
{
    // Starting at uFirst + 1 compares each pair once, 60 * 59 / 2 = 1770 pairs. Two rows with one
    // key would share a registry entry, and the later registration would replace the earlier name.
    for (size_t uFirst = 0; uFirst < 60; ++uFirst)
        for (size_t uSecond = uFirst + 1; uSecond < 60; ++uSecond)
        {
            // The failure message gives the two row numbers counted from 1.
            EXPECT_NE(VARIANT_TABLE[uFirst].poConstant->getKey(), VARIANT_TABLE[uSecond].poConstant->getKey())
                << uFirst + 1 << " / " << uSecond + 1;
            EXPECT_TRUE(*VARIANT_TABLE[uFirst].poConstant != *VARIANT_TABLE[uSecond].poConstant);
        }
}

TEST(DeviceVariant, AliasesResolveOneStep)
{
    // With the flag true the constructor looks up its own key and takes over the alias target, so
    // extended id 0x2C801 becomes 0xC801.
    const CDeviceID oResolved(1, 5, 1, 0x2C801, true);
    EXPECT_TRUE(oResolved == CDeviceID::DEVICE_IGX4_4X2_16);
    EXPECT_EQ(oResolved.getExtendedDeviceId(), 0xC801u);
    EXPECT_EQ(oResolved.name(), QString("IGX4 4x2.16"));

    // With false the id stays as given and keeps its own name; resolveAlias can make the same step
    // later.
    CDeviceID oAsReported(1, 5, 1, 0x2C801, false);
    EXPECT_TRUE(oAsReported == CDeviceID::DEVICE_IGX4_4X2_16_HE);
    EXPECT_EQ(oAsReported.name(), QString("IGX4 4x2.16 HE"));
    oAsReported.resolveAlias();
    EXPECT_TRUE(oAsReported == CDeviceID::DEVICE_IGX4_4X2_16);

    // The packed form 0x01000501 is family 1, number 5, manufacturer 1.
    EXPECT_TRUE(CDeviceID(0x01000501u, 0x2A801, true) == CDeviceID::DEVICE_IGX4_4X1_08);
    EXPECT_TRUE(CDeviceID(0x01000501u, 0x2C601, true) == CDeviceID::DEVICE_IGX4_4X2_12);
    // No alias: nothing changes.
    EXPECT_TRUE(CDeviceID(1, 5, 1, 0xC801, true) == CDeviceID::DEVICE_IGX4_4X2_16);
    // An extended id of 0 with real numbers in front is a variant of its own, not the unknown one,
    // whose fields are all 0.
    EXPECT_TRUE(CDeviceID::DEVICE_IGX8_NO_EXTENDED_ID == CDeviceID(1, 1, 1, 0, false));
}

TEST(DeviceVariant, RegisteringReplacesAndResolvesOnlyOneStep)
{
    // Keys of family 0xEE are nowhere in the table; they are removed again
    // so the table's own counts hold for every test.
    const CDeviceID oTarget(0xEE, 1, 1, 3, QByteArray("target"), nullptr);
    const CDeviceID oMiddle(0xEE, 1, 1, 2, QByteArray("middle"), &oTarget);
    const CDeviceID oFirst(0xEE, 1, 1, 1, QByteArray("first"), &oMiddle);
    EXPECT_EQ(CDeviceID(0xEE, 1, 1, 1, false).name(), QString("first"));
    // first -> middle, and middle's own alias is not followed.
    const CDeviceID oResolved(0xEE, 1, 1, 1, true);
    EXPECT_TRUE(oResolved == oMiddle);
    EXPECT_EQ(oResolved.name(), QString("middle"));

    // The same key again replaces both name and alias.
    const CDeviceID oRenamed(0xEE, 1, 1, 1, QByteArray("renamed"), &oTarget);
    EXPECT_EQ(CDeviceID(0xEE, 1, 1, 1, false).name(), QString("renamed"));
    EXPECT_TRUE(CDeviceID(0xEE, 1, 1, 1, true) == oTarget);

    // A variant that is its own alias stays as it is.
    const CDeviceID oSelf(0xEE, 1, 1, 4, QByteArray("self"), nullptr);
    // The entry is made directly in the registry. Resolving it below must come to an end and give
    // the same variant.
    CDeviceID::aliasRegistry().insert(oSelf.getKey(), &oSelf);
    CDeviceID oStays(0xEE, 1, 1, 4, true);
    EXPECT_TRUE(oStays == oSelf);

    // The alias entries point to locals of this test. Left in place, they would point to destroyed
    // objects once it returns.
    for (quint32 ui32Extended = 1; ui32Extended <= 4; ++ui32Extended)
    {
        // The flag has to be false here: with true, extended id 1 would resolve to 3 and give that
        // key, and the entry for 1 would stay behind.
        const quint64 ui64Key = CDeviceID(0xEE, 1, 1, ui32Extended, false).getKey();
        CDeviceID::nameRegistry().remove(ui64Key);
        CDeviceID::aliasRegistry().remove(ui64Key);
    }
    EXPECT_EQ(CDeviceID::nameRegistry().size(), 59);
    EXPECT_EQ(CDeviceID::aliasRegistry().size(), 3);
}

TEST(DeviceVariant, UnknownVariantsShowTheUnknownName)
{
    // No entry exists for this extended id, so nothing is resolved even with true, and name()
    // falls back to the entry of key 0. toString still shows the real numbers, with the extended
    // id padded to eight hex digits.
    const CDeviceID oStrange(1, 5, 1, 0x12345, true);
    EXPECT_EQ(oStrange.name(), QString("unknown"));
    EXPECT_EQ(oStrange.toString(), QString("1.5.1 [00012345]"));

    const CDeviceID oDefault;
    EXPECT_TRUE(oDefault == CDeviceID::DEVICE_UNKNOWN);
    EXPECT_EQ(oDefault.name(), QString("unknown"));
    EXPECT_EQ(CDeviceID::DEVICE_IGX8_NO_EXTENDED_ID.name(), QString("unknown"));

    // Without even the unknown name there is nothing to show.
    const QByteArray oUnknownName = CDeviceID::nameRegistry().take(0);
    // oStrange was built before the entry went away; it shows nothing now because name() looks in
    // the registry at each call.
    EXPECT_TRUE(oStrange.name().isEmpty());
    CDeviceID::nameRegistry().insert(0, oUnknownName);
    EXPECT_EQ(oStrange.name(), QString("unknown"));
}

TEST(DeviceVariant, NamesGoThroughTheTranslator)
{
    CMarkingTranslator oTranslator;
    // installTranslator needs a QCoreApplication object, so the program that runs these tests has
    // to create one first.
    ASSERT_TRUE(QCoreApplication::installTranslator(&oTranslator));
    // The brackets show that the name went through translate in the expected context. The alias
    // was resolved before, so it is the target's name that gets translated.
    EXPECT_EQ(CDeviceID(1, 5, 1, 0x2C801, true).name(), QString("<IGX4 4x2.16>"));
    EXPECT_EQ(CDeviceID(1, 5, 1, 0x2C801, false).name(), QString("<IGX4 4x2.16 HE>"));
    // The fallback name is translated like a registered one.
    EXPECT_EQ(CDeviceID(1, 5, 1, 0x12345, false).name(), QString("<unknown>"));
    // The translator is a local object, and other tests compare untranslated names, so it is taken
    // out here. The names were registered before it was installed: the brackets above and the
    // plain name below show that translation happens at each call.
    QCoreApplication::removeTranslator(&oTranslator);
    EXPECT_EQ(CDeviceID::DEVICE_SKARN_DC_COP.name(), QString("SKARN-DC COP"));
}

TEST(DeviceVariant, PackedIdentityKeyAndText)
{
    CDeviceID oId(5, 0x0103, 7, 0xDEADBEEF, false);
    // The family takes bits 24 to 31, the number 8 to 23 and the manufacturer 0 to 7, so 5, 0x0103
    // and 7 give 0x05010307. getKey puts this value above the 32 bits of the extended id.
    EXPECT_EQ(oId.getId(), 0x05010307u);
    EXPECT_EQ(oId.getKey(), 0x05010307DEADBEEFull);
    // The first three numbers are decimal, so 0x0103 appears as 259; the extended id is lower-case
    // hex.
    EXPECT_EQ(oId.toString(), QString("5.259.7 [deadbeef]"));

    CDeviceID oUnpacked;
    // setId is the reverse of getId. The packed value carries no extended id, which is 0
    // afterwards as in a default object.
    oUnpacked.setId(0x05010307u);
    EXPECT_EQ(oUnpacked.getFamily(), 5);
    EXPECT_EQ(oUnpacked.getNumber(), 0x0103);
    EXPECT_EQ(oUnpacked.getManufacturer(), 7);
    EXPECT_EQ(oUnpacked.getExtendedDeviceId(), 0u);

    // The middle 16 bits, 0x05C8, are 1480. Family 255 sets the top bit of the packed value and
    // must come back as 255, not as a negative number.
    EXPECT_EQ(CDeviceID(0xFF05C801u, 7, false).toString(), QString("255.1480.1 [00000007]"));
    EXPECT_EQ(CDeviceID::DEVICE_IGX4_4X2_16.toString(), QString("1.5.1 [0000c801]"));
    EXPECT_EQ(CDeviceID::DEVICE_TRELIN_UNDETERMINED.toString(), QString("2.1.1 [ffffffff]"));

    // Only the extended id differs: different keys, different variants.
    EXPECT_NE(CDeviceID::DEVICE_IGX4_4X2_16.getKey(), CDeviceID::DEVICE_IGX4_4X2_16_ZS.getKey());
    EXPECT_TRUE(CDeviceID::DEVICE_IGX4_4X2_16 != CDeviceID::DEVICE_IGX4_4X2_16_ZS);
    // getId leaves out the extended id, so it cannot tell two variants of one model apart; that
    // takes the key.
    EXPECT_EQ(CDeviceID::DEVICE_IGX4_4X2_16.getId(), CDeviceID::DEVICE_IGX4_UNDETERMINED.getId());
}

TEST(DeviceVariant, CopyAndAssign)
{
    CDeviceID oCopy(CDeviceID::DEVICE_NOXEL);
    EXPECT_TRUE(oCopy == CDeviceID::DEVICE_NOXEL);
    CDeviceID oAssigned;
    oAssigned = CDeviceID::DEVICE_ROTAVO300;
    EXPECT_TRUE(oAssigned == CDeviceID::DEVICE_ROTAVO300);
    // Assigning the object to itself through a reference must leave its value as it is.
    CDeviceID& roSame = oAssigned;
    oAssigned = roSame;
    EXPECT_TRUE(oAssigned == CDeviceID::DEVICE_ROTAVO300);
    // Copies register nothing.
    EXPECT_EQ(CDeviceID::nameRegistry().size(), 59);
}

// Names and aliases are read from the GUI and the connection thread at once.
TEST(DeviceVariant, ConcurrentReaders)
{
    // Each round uses both registries: the constructor reads the aliases, name() the names.
    // Nothing in the loop registers a variant, so the two threads only look entries up. A mismatch
    // is returned as false and checked with EXPECT on the test's own thread.
    auto readMany = []() {
        for (int iRound = 0; iRound < 2000; ++iRound)
        {
            CDeviceID oId(1, 5, 1, 0x2A801, true);
            if (oId != CDeviceID::DEVICE_IGX4_4X1_08 || oId.name() != QLatin1String("IGX4 4x1.08") ||
                oId.toString() != QLatin1String("1.5.1 [0000a801]"))
                return false;
        }
        return true;
    };
    // Starting as false, a flag that its thread does not set fails the test.
    bool bFirst = false;
    bool bSecond = false;
    // Each thread writes a flag of its own. The flags are read only after both joins, which make
    // the writes visible here, so they need no lock.
    std::thread oFirst([&]() { bFirst = readMany(); });
    std::thread oSecond([&]() { bSecond = readMany(); });
    oFirst.join();
    oSecond.join();
    EXPECT_TRUE(bFirst);
    EXPECT_TRUE(bSecond);
}
