// The access rules: first match, inclusive bounds, signed and unsigned
// comparisons, shadowed rows, gaps.
#include "accessctrl/access_ctrl_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using NAccessCtrl::CAccessCtrlList;
using NAccessHandler::EPinLevel;
namespace ND = NDataHandler;

namespace
{

// The levels expected in this file run from 0 to 13, so -1 cannot be mistaken for one of them,
// least of all for level 0, which counts as a hit.
constexpr int NOT_FOUND = -1;

// Looked up during dynamic initialisation, before main: the tables must be
// complete by then.
int lookUpEarly()
{
    // If the lookup reported a hit without writing the level, this start value would come back
    // instead of the expected 13.
    EPinLevel eLevel = NAccessHandler::E_PINLEVEL_FULL_ACCESS;
    return CAccessCtrlList::instance()->getRequiredPinLevel(ND::NIGX4::EExtendedCommandTag(0xF0001000u), eLevel)
        ? static_cast<int>(eLevel)
        : NOT_FOUND;
}
// The order of dynamic initialisation across translation units is unspecified, so this lookup may
// run before other files' namespace-scope objects are constructed. A table that relied on such an
// object would pass or fail by link order.
const int s_iEarlyBootloaderLevel = lookUpEarly();

// T selects the overload of getRequiredPinLevel and with it the table. The signature stays
// int(quint32) for each T, so lookups on unrelated enums fit into the same std::function field.
template <typename T>
int levelOf(quint32 a_ui32Tag)
{
    // A marker that is none of the expected levels. It exposes a miss that overwrites the
    // out-parameter, and a hit that writes nothing would return 23130 instead of a plausible
    // level.
    EPinLevel eLevel = static_cast<EPinLevel>(0x5A5A);
    // The cast gives the 32 bits the signedness of the enum: 0xFFFFFFFF turns into -1 for the IGX3
    // ETag but stays the largest value for an extended command.
    const T eTag = static_cast<T>(a_ui32Tag);
    if (!CAccessCtrlList::instance()->getRequiredPinLevel(eTag, eLevel))
    {
        // Not found leaves the out-parameter as it was.
        EXPECT_EQ(static_cast<quint32>(eLevel), 0x5A5Au);
        return NOT_FOUND;
    }
    return static_cast<int>(eLevel);
}

// Rows written out in LookUps use all four fields. Rows made by QFT_KINDS carry 0 for tag and
// level, because that test passes its own tags and reads just the label and the function.
struct SLookUp
{
    std::string m_sKind;
    std::function<int(quint32)> m_oLookUp;
    quint32 m_ui32Tag;
    int m_iLevel;
};

// One family of each table shape for the single checks; every family for
// the checks that must hold in all of them.
#define QFT_KINDS(Family)                                                                                              \
    SLookUp {#Family " ETag", levelOf<ND::Family::ETag>, 0, 0},                                                        \
        SLookUp {#Family " ECommandTag", levelOf<ND::Family::ECommandTag>, 0, 0},                                      \
        SLookUp {#Family " EExtendedCommandTag", levelOf<ND::Family::EExtendedCommandTag>, 0, 0}

} // namespace

// Checks the value stored before main. A fresh lookup here would run after initialisation and say
// nothing about the early moment.
TEST(AccessCtrlList, TheTablesAreCompleteBeforeMain)
{
    EXPECT_EQ(s_iEarlyBootloaderLevel, 13);
}

// Neighbouring tags pin down where a range ends: in the IGX3 ETag table 0x1012 needs 13 and 0x1013
// needs 10, while 0x10D8 is the last hit before the miss at 0x10D9.
TEST(AccessCtrlList, LookUps)
{
    const SLookUp aoCases[] = {
        // Common tables.
        {"ETag", levelOf<ND::ETag>, 0x10F0, 6},
        {"ETag", levelOf<ND::ETag>, 0x10FF, 0},
        {"ETag", levelOf<ND::ETag>, 0xFFF0, 0},
        {"ETag", levelOf<ND::ETag>, 0xFFFF, 0},
        {"ETag", levelOf<ND::ETag>, 0x10FE, NOT_FOUND},
        {"ECommandTag", levelOf<ND::ECommandTag>, 0x1, 13},
        {"ECommandTag", levelOf<ND::ECommandTag>, 0x2, NOT_FOUND},
        {"ECommandTag", levelOf<ND::ECommandTag>, 0x4, 0},
        // IGX3: inclusive bounds, gaps.
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x1000, 13},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x1012, 13},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x1013, 10},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x1016, 10},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x10D8, 13},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x10D9, NOT_FOUND},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x10F0, 6},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x10FE, 0},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x1800, 0},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x1806, 13},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x1808, 13},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x180C, 0},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x4500, NOT_FOUND},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0xC01F, 13},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0xC020, 0},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0xFFFF, 0},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0x10000, NOT_FOUND},
        {"IGX3 ETag", levelOf<ND::NIGX3::ETag>, 0xFFFFFFFFu, NOT_FOUND}, // -1, signed
        {"IGX3 ECommandTag", levelOf<ND::NIGX3::ECommandTag>, 0x1D, 0},
        {"IGX3 ECommandTag", levelOf<ND::NIGX3::ECommandTag>, 0x1E, NOT_FOUND},
        {"IGX3 ECommandTag", levelOf<ND::NIGX3::ECommandTag>, 0xC010, 13},
        {"IGX6 EExtendedCommandTag", levelOf<ND::NIGX6::EExtendedCommandTag>, 0x11, 10},
        {"IGX6 EExtendedCommandTag", levelOf<ND::NIGX6::EExtendedCommandTag>, 0xC021, 13},
        {"IGX6 EExtendedCommandTag", levelOf<ND::NIGX6::EExtendedCommandTag>, 0x0, NOT_FOUND},
        // IGX8: the shadowed 0x10FE, the gap at 0x101D, no bootloader row.
        {"IGX8 ETag", levelOf<ND::NIGX8::ETag>, 0x10FE, 13},
        {"IGX8 ETag", levelOf<ND::NIGX8::ETag>, 0x10FF, 0},
        {"IGX8 ETag", levelOf<ND::NIGX8::ETag>, 0x101D, NOT_FOUND},
        {"IGX8 ECommandTag", levelOf<ND::NIGX8::ECommandTag>, 0x1C, NOT_FOUND},
        {"IGX8 EExtendedCommandTag", levelOf<ND::NIGX8::EExtendedCommandTag>, 0xF0001000u, NOT_FOUND},
        {"IGX8 EExtendedCommandTag", levelOf<ND::NIGX8::EExtendedCommandTag>, 0xC000, 0},
        // The five small families: 0x10F0 to 0x10F2 shadowed by row 1.
        {"SDX002 ETag", levelOf<ND::NSDX002::ETag>, 0x10F0, 13},
        {"NOXA ETag", levelOf<ND::NNOXA::ETag>, 0x10F2, 13},
        {"SKARN ETag", levelOf<ND::NSKARN::ETag>, 0x10FE, 0},
        {"ROTAVO ETag", levelOf<ND::NROTAVO::ETag>, 0x4100, NOT_FOUND},
        {"SDX003 ECommandTag", levelOf<ND::NSDX003::ECommandTag>, 0x2, NOT_FOUND},
        {"SDX003 ECommandTag", levelOf<ND::NSDX003::ECommandTag>, 0x9, 10},
        {"SKARN EExtendedCommandTag", levelOf<ND::NSKARN::EExtendedCommandTag>, 0x2, 6},
        {"SKARN EExtendedCommandTag", levelOf<ND::NSKARN::EExtendedCommandTag>, 0x3, NOT_FOUND},
    };
    for (const SLookUp& roCase : aoCases)
    {
        // The trace prints the tag in decimal, so a failure at 0x10F0 is reported as 4336.
        SCOPED_TRACE(roCase.m_sKind + " " + std::to_string(roCase.m_ui32Tag));
        EXPECT_EQ(roCase.m_oLookUp(roCase.m_ui32Tag), roCase.m_iLevel);
    }
}

// IGX8 stays out of the kinds array because its table has no bootloader row; its extended commands
// are checked after the loop.
TEST(AccessCtrlList, ExtendedCommandsOfEveryFamily)
{
    // Unsigned comparisons: 0xF0001000 is above every small command.
    const SLookUp aoKinds[] = {QFT_KINDS(NIGX3), QFT_KINDS(NIGX4), QFT_KINDS(NIGX5),  QFT_KINDS(NIGX6),
                               QFT_KINDS(NSDX002), QFT_KINDS(NSDX003), QFT_KINDS(NROTAVO), QFT_KINDS(NNOXA),
                               QFT_KINDS(NSKARN)};
    // Each QFT_KINDS adds three entries in the order ETag, ECommandTag, EExtendedCommandTag.
    // Starting at 2 and stepping by 3 lands on the extended entry of each family, and u - 2 is the
    // ETag entry of the same family. Reordering the macro would silently aim these checks at the
    // wrong tables.
    for (std::size_t u = 2; u < sizeof aoKinds / sizeof aoKinds[0]; u += 3)
    {
        SCOPED_TRACE(aoKinds[u].m_sKind);
        EXPECT_EQ(aoKinds[u].m_oLookUp(0xF0001000u), 13);
        EXPECT_EQ(aoKinds[u].m_oLookUp(0xF0000000u), 0);
        EXPECT_EQ(aoKinds[u].m_oLookUp(0xFFFFFFFFu), NOT_FOUND);
        // One below the bootloader command must miss, so the hits at 0xF0000000 and 0xF0001000
        // cannot come from one range spanning both.
        EXPECT_EQ(aoKinds[u].m_oLookUp(0xF0000FFFu), NOT_FOUND);
        // The access-control commands in the same family's ETag table.
        EXPECT_EQ(aoKinds[u - 2].m_oLookUp(0x1806), 13);
        EXPECT_EQ(aoKinds[u - 2].m_oLookUp(0x1808), 13);
        EXPECT_EQ(aoKinds[u - 2].m_oLookUp(0x1804), 0);
        // Level 0 in these nine families, whereas LookUps expects 13 for the same tag in IGX8,
        // where an earlier row catches it.
        EXPECT_EQ(aoKinds[u - 2].m_oLookUp(0x10FE), 0);
    }
    EXPECT_EQ(levelOf<ND::NIGX8::EExtendedCommandTag>(0xF0000000u), 0);
    EXPECT_EQ(levelOf<ND::NIGX8::EExtendedCommandTag>(0xFFFFFFFFu), NOT_FOUND);
}
