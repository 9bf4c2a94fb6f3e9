// The factory over the whole variant table, aliases and unknown
// identities.
#include "accessctrl/access_ctrl_info_devices.h"
#include "accesshandler/access_handler_factory.h"
#include "accesshandler/access_handler_family_bridges.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <typeinfo>

using NAccessHandler::CAccessHandlerFactory;
using NIgxt::CDeviceID;

namespace
{

// One row of the expectation table: an identity and the exact classes the factory must create for
// it. std::type_index wraps a type_info so that it can be stored, copied and compared with ==.
struct SVariant
{
    const char* m_pcName;
    // A pointer and not a copy: the table takes only addresses during static initialisation, so it
    // does not matter whether the CDeviceID constants, which are defined elsewhere, have been
    // constructed yet. They are read only once the tests run.
    const CDeviceID* m_poDevice;
    std::type_index m_oBridge; // void: none
    // No row expects void here: where a family has no rules of its own, the base class
    // CAccessCtrlInfoBase is expected, so a rule object is created for every identity.
    std::type_index m_oInfo;
};

// Creates a bridge, reports its exact class and destroys it again on return. A null pointer is
// turned into void, the same marker the table uses for identities without a bridge, so one
// comparison covers both cases.
std::type_index bridgeType(const CDeviceID& a_roDevice)
{
    std::unique_ptr<NAccessHandler::CAccessHandlerIgxtBridge> poBridge(
        CAccessHandlerFactory::instance()->createBridge(a_roDevice));
    if (poBridge == nullptr)
        return std::type_index(typeid(void));
    // typeid gives the class of the actual object only when applied to an object of a polymorphic
    // type. Applied to the pointer it would give the pointer's declared type, and every row would
    // look the same.
    const NAccessHandler::CAccessHandlerIgxtBridge& roBridge = *poBridge;
    return std::type_index(typeid(roBridge));
}

// The counterpart of bridgeType for the rule objects. It passes no parent widget, so the class is
// found from the identity alone.
std::type_index infoType(const CDeviceID& a_roDevice)
{
    std::unique_ptr<NAccessCtrl::CAccessCtrlInfoBase> poInfo(
        CAccessHandlerFactory::instance()->createAccessCtrlInfo(nullptr, a_roDevice));
    if (poInfo == nullptr)
        return std::type_index(typeid(std::nullptr_t));
    const NAccessCtrl::CAccessCtrlInfoBase& roInfo = *poInfo;
    return std::type_index(typeid(roInfo));
}

// Exact classes through typeid: the rule templates share the base's
// meta-object, so its class name would say nothing.
const SVariant VARIANTS[] = {
    {"UNKNOWN", &CDeviceID::DEVICE_UNKNOWN, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"IGX3P_3X1_06", &CDeviceID::DEVICE_IGX3P_3X1_06, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx3), typeid(NAccessCtrl::CAccessCtrlInfoIgx3)},
    {"IGX3P_3X1_12", &CDeviceID::DEVICE_IGX3P_3X1_12, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx3), typeid(NAccessCtrl::CAccessCtrlInfoIgx3)},
    {"IGX3P_UNDETERMINED", &CDeviceID::DEVICE_IGX3P_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx3), typeid(NAccessCtrl::CAccessCtrlInfoIgx3)},
    {"IGX3_3X1_06", &CDeviceID::DEVICE_IGX3_3X1_06, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx3), typeid(NAccessCtrl::CAccessCtrlInfoIgx3)},
    {"IGX3_3X1_12", &CDeviceID::DEVICE_IGX3_3X1_12, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx3), typeid(NAccessCtrl::CAccessCtrlInfoIgx3)},
    {"IGX3_UNDETERMINED", &CDeviceID::DEVICE_IGX3_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx3), typeid(NAccessCtrl::CAccessCtrlInfoIgx3)},
    {"IGX4_4X2_16_VENTRIA", &CDeviceID::DEVICE_IGX4_4X2_16_VENTRIA, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_4X2_12_VENTRIA", &CDeviceID::DEVICE_IGX4_4X2_12_VENTRIA, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_4X1_08_VENTRIA", &CDeviceID::DEVICE_IGX4_4X1_08_VENTRIA, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_VENTRIA_UNDETERMINED", &CDeviceID::DEVICE_IGX4_VENTRIA_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_4X2_16", &CDeviceID::DEVICE_IGX4_4X2_16, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_4X2_12", &CDeviceID::DEVICE_IGX4_4X2_12, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_4X1_08", &CDeviceID::DEVICE_IGX4_4X1_08, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_4X2_16_ZS", &CDeviceID::DEVICE_IGX4_4X2_16_ZS, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_4X2_16_HE", &CDeviceID::DEVICE_IGX4_4X2_16_HE, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_4X2_12_HE", &CDeviceID::DEVICE_IGX4_4X2_12_HE, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_4X1_08_HE", &CDeviceID::DEVICE_IGX4_4X1_08_HE, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4_UNDETERMINED", &CDeviceID::DEVICE_IGX4_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4P_4X2_16", &CDeviceID::DEVICE_IGX4P_4X2_16, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4P_4X2_16_ZS", &CDeviceID::DEVICE_IGX4P_4X2_16_ZS, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX4P_UNDETERMINED", &CDeviceID::DEVICE_IGX4P_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4), typeid(NAccessCtrl::CAccessCtrlInfoIgx4)},
    {"IGX5_5X1_08_SE", &CDeviceID::DEVICE_IGX5_5X1_08_SE, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5SE_UNDETERMINED", &CDeviceID::DEVICE_IGX5SE_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5_5X2_20_KESTA", &CDeviceID::DEVICE_IGX5_5X2_20_KESTA, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5_KESTA_UNDETERMINED", &CDeviceID::DEVICE_IGX5_KESTA_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5_5X2_24", &CDeviceID::DEVICE_IGX5_5X2_24, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5_5X2_20", &CDeviceID::DEVICE_IGX5_5X2_20, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5_5X2_16", &CDeviceID::DEVICE_IGX5_5X2_16, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5_5X2_16_ZS", &CDeviceID::DEVICE_IGX5_5X2_16_ZS, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5_UNDETERMINED", &CDeviceID::DEVICE_IGX5_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5P_5X2_24", &CDeviceID::DEVICE_IGX5P_5X2_24, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX5P_UNDETERMINED", &CDeviceID::DEVICE_IGX5P_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5), typeid(NAccessCtrl::CAccessCtrlInfoIgx5)},
    {"IGX6_6X2_24_KESTA", &CDeviceID::DEVICE_IGX6_6X2_24_KESTA, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx6), typeid(NAccessCtrl::CAccessCtrlInfoIgx6)},
    {"IGX6_KESTA_UNDETERMINED", &CDeviceID::DEVICE_IGX6_KESTA_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx6), typeid(NAccessCtrl::CAccessCtrlInfoIgx6)},
    {"IGX6_6X2_24", &CDeviceID::DEVICE_IGX6_6X2_24, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx6), typeid(NAccessCtrl::CAccessCtrlInfoIgx6)},
    {"IGX6_UNDETERMINED", &CDeviceID::DEVICE_IGX6_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx6), typeid(NAccessCtrl::CAccessCtrlInfoIgx6)},
    {"IGX6_6X2_24_MS", &CDeviceID::DEVICE_IGX6_6X2_24_MS, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx6), typeid(NAccessCtrl::CAccessCtrlInfoIgx6)},
    {"IGX6MS_UNDETERMINED", &CDeviceID::DEVICE_IGX6MS_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx6), typeid(NAccessCtrl::CAccessCtrlInfoIgx6)},
    {"IGX8_NO_EXTENDED_ID", &CDeviceID::DEVICE_IGX8_NO_EXTENDED_ID, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"IGX8_852_24", &CDeviceID::DEVICE_IGX8_852_24, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"IGX8_852_16", &CDeviceID::DEVICE_IGX8_852_16, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"IGX8_851_12", &CDeviceID::DEVICE_IGX8_851_12, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"IGX8_UNDETERMINED", &CDeviceID::DEVICE_IGX8_UNDETERMINED, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"IGX1_1X1_04", &CDeviceID::DEVICE_IGX1_1X1_04, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"IGX1_1X1_06", &CDeviceID::DEVICE_IGX1_1X1_06, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"IGX1_1X1_08", &CDeviceID::DEVICE_IGX1_1X1_08, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"IGX1_UNDETERMINED", &CDeviceID::DEVICE_IGX1_UNDETERMINED, typeid(void), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"TRELIN", &CDeviceID::DEVICE_TRELIN, typeid(NAccessHandler::CAccessHandlerIgxtBridgeSdx002), typeid(NAccessCtrl::CAccessCtrlInfoSdx002Dosra)},
    {"TRELIN_UNDETERMINED", &CDeviceID::DEVICE_TRELIN_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeSdx002), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"TRELIN3", &CDeviceID::DEVICE_TRELIN3, typeid(NAccessHandler::CAccessHandlerIgxtBridgeSdx003), typeid(NAccessCtrl::CAccessCtrlInfoSdx003Dosra)},
    {"TRELIN3_UNDETERMINED", &CDeviceID::DEVICE_TRELIN3_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeSdx003), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"ROTAVO300", &CDeviceID::DEVICE_ROTAVO300, typeid(NAccessHandler::CAccessHandlerIgxtBridgeRotavo), typeid(NAccessCtrl::CAccessCtrlInfoRotavo300)},
    {"ROTAVO_UNDETERMINED", &CDeviceID::DEVICE_ROTAVO_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeRotavo), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"NOXEL", &CDeviceID::DEVICE_NOXEL, typeid(NAccessHandler::CAccessHandlerIgxtBridgeNoxa), typeid(NAccessCtrl::CAccessCtrlInfoNoxaNoxel)},
    {"NOXA_UNDETERMINED", &CDeviceID::DEVICE_NOXA_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeNoxa), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"SKARN_DC_ESP", &CDeviceID::DEVICE_SKARN_DC_ESP, typeid(NAccessHandler::CAccessHandlerIgxtBridgeSkarn), typeid(NAccessCtrl::CAccessCtrlInfoSkarnDc)},
    {"SKARN_DC_ESP_UNDETERMINED", &CDeviceID::DEVICE_SKARN_DC_ESP_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeSkarn), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
    {"SKARN_DC_COP", &CDeviceID::DEVICE_SKARN_DC_COP, typeid(NAccessHandler::CAccessHandlerIgxtBridgeSkarn), typeid(NAccessCtrl::CAccessCtrlInfoSkarnDc)},
    {"SKARN_DC_COP_UNDETERMINED", &CDeviceID::DEVICE_SKARN_DC_COP_UNDETERMINED, typeid(NAccessHandler::CAccessHandlerIgxtBridgeSkarn), typeid(NAccessCtrl::CAccessCtrlInfoBase)},
};

} // namespace

// Walks through the table and compares both classes for each identity. The two columns are
// independent: TRELIN_UNDETERMINED, for example, has the Sdx002 bridge but the base rules, while
// IGX5_UNDETERMINED has both the bridge and the rules of its family.
TEST(AccessHandlerFactory, EveryVariantGetsItsBridgeAndRuleObject)
{
    // Pins the number of rows, so a row that is dropped by mistake is noticed. Whoever adds a
    // variant to the table has to raise this number too.
    EXPECT_EQ(sizeof VARIANTS / sizeof VARIANTS[0], 60u);
    for (const SVariant& roVariant : VARIANTS)
    {
        // Adds the variant's name to any failure message of this round; the type comparison alone
        // would not say which row it belongs to.
        SCOPED_TRACE(roVariant.m_pcName);
        // Non-fatal on purpose of the loop: a mismatch is reported and the remaining rows are
        // still checked, so one run shows every wrong variant.
        EXPECT_EQ(bridgeType(*roVariant.m_poDevice), roVariant.m_oBridge);
        EXPECT_EQ(infoType(*roVariant.m_poDevice), roVariant.m_oInfo);
    }
}

// Covers identities that are not in the table: first numbers that match no group, then known
// groups with an extended identity of their own. The first three numbers pick the group, and the
// fourth is the extended identity.
TEST(AccessHandlerFactory, UnknownTriplesAndOtherExtendedIdentities)
{
    // What bridgeType returns when the factory hands back a null pointer.
    const std::type_index oNone(typeid(void));
    // The class expected whenever no family's rules apply. It is a real object and not null, so
    // callers get rules even for an unknown device.
    const std::type_index oBase(typeid(NAccessCtrl::CAccessCtrlInfoBase));
    // No group: no bridge, the permissive rule object.
    for (const CDeviceID& roDevice : {CDeviceID(1, 2, 1, 0, false), CDeviceID(2, 1, 2, 2, false),
                                      CDeviceID(6, 1, 1, 2, false), CDeviceID(1, 5, 2, 0xFF, false)})
    {
        // The identities in this loop have no name to print, so their text form tells the failing
        // one apart.
        SCOPED_TRACE(roDevice.toString().toStdString());
        EXPECT_EQ(bridgeType(roDevice), oNone);
        EXPECT_EQ(infoType(roDevice), oBase);
    }
    // The extended identity does not choose the bridge; outside the IGX
    // groups it decides whether the family's rules apply.
    EXPECT_EQ(bridgeType(CDeviceID(1, 5, 1, 0x777777, false)),
              std::type_index(typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4)));
    // In an IGX group the unknown extended identity 0x777777 changes nothing: both the bridge and
    // the rules are those of the IGX4 family.
    EXPECT_EQ(infoType(CDeviceID(1, 5, 1, 0x777777, false)),
              std::type_index(typeid(NAccessCtrl::CAccessCtrlInfoIgx4)));
    EXPECT_EQ(bridgeType(CDeviceID(5, 3, 1, 7, false)),
              std::type_index(typeid(NAccessHandler::CAccessHandlerIgxtBridgeSkarn)));
    // The same kind of unknown identity outside the IGX groups: the triple 5, 3, 1 is enough for
    // the Skarn bridge, but 7 matches none of its exact variants, so the base rules are used.
    EXPECT_EQ(infoType(CDeviceID(5, 3, 1, 7, false)), oBase);
    // A built-in alias, as a device reports it.
    EXPECT_EQ(bridgeType(CDeviceID(1, 5, 1, 0x2C801, false)),
              std::type_index(typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx4)));
}

// Checks which identity each of the two factory methods looks at when the device reports an alias.
// The triple 9, 9, 9 belongs to no group, so a bridge can be found only by way of the variant the
// alias points to.
TEST(AccessHandlerFactory, AliasesAreResolvedAcrossTriples)
{
    // Aliases from a triple of no group onto variants of a group. The
    // built-in aliases stay inside one triple, so only these show that the
    // resolved identity is the one matched.
    static const CDeviceID s_oAliasOfIgx5(9, 9, 9, 0x1001, "alias of an IGX5", &CDeviceID::DEVICE_IGX5_5X2_24);
    // Static, so the alias objects stay alive after the test has ended. The identities below hold
    // no reference to them and are matched by their numbers alone, so the aliases have to exist
    // before the factory is asked.
    static const CDeviceID s_oAliasOfTrelin(9, 9, 9, 0x1002, "alias of a Trelin", &CDeviceID::DEVICE_TRELIN);
    // Has the same four numbers as the alias but names no target, which is how an identity read
    // from a device looks.
    const CDeviceID oReportedIgx5(9, 9, 9, 0x1001, false);
    const CDeviceID oReportedTrelin(9, 9, 9, 0x1002, false);

    // Without resolving the alias, 9, 9, 9 would match no group and bridgeType would give void.
    EXPECT_EQ(bridgeType(oReportedIgx5), std::type_index(typeid(NAccessHandler::CAccessHandlerIgxtBridgeIgx5)));
    // The IGX rules are chosen by group, and the group is taken from the resolved identity, so the
    // alias gets the full IGX5 rules.
    EXPECT_EQ(infoType(oReportedIgx5), std::type_index(typeid(NAccessCtrl::CAccessCtrlInfoIgx5)));
    // The exact variants are compared with the identity as given, not the
    // resolved one: the Trelin's bridge, but the permissive rules.
    EXPECT_EQ(bridgeType(oReportedTrelin), std::type_index(typeid(NAccessHandler::CAccessHandlerIgxtBridgeSdx002)));
    // Compare the TRELIN row of the table, which expects CAccessCtrlInfoSdx002Dosra. The reported
    // 9, 9, 9, 0x1002 is not equal to that variant, so the choice falls back to the base rules
    // although the bridge was found.
    EXPECT_EQ(infoType(oReportedTrelin), std::type_index(typeid(NAccessCtrl::CAccessCtrlInfoBase)));
}

// Shows that the widget handed to createAccessCtrlInfo does not become the QObject parent of the
// rule object. Ownership therefore stays with the caller, who has to delete the object.
TEST(AccessHandlerFactory, TheParentIsTheWidgetNotTheObjectParent)
{
    // Qt allows a QWidget only when a QApplication exists, so the test program has to create one
    // before this test runs. Being declared first, the widget also outlives the rule object.
    QWidget oParent;
    std::unique_ptr<NAccessCtrl::CAccessCtrlInfoBase> poInfo(
        CAccessHandlerFactory::instance()->createAccessCtrlInfo(&oParent, CDeviceID::DEVICE_IGX3_UNDETERMINED));
    ASSERT_NE(poInfo, nullptr);
    // With a QObject parent set, Qt would delete the rule object together with the widget. Without
    // one, the unique_ptr here is what ends its life.
    EXPECT_EQ(poInfo->parent(), nullptr);
    // The same fact seen from the widget's side: creating the rule object added no child of any
    // kind to it.
    EXPECT_TRUE(oParent.children().isEmpty());
    // Two calls have to give the same pointer: the factory is one shared object, which is why the
    // tests never delete what instance() returns.
    EXPECT_EQ(CAccessHandlerFactory::instance(), CAccessHandlerFactory::instance());
}
