/*
 * Checks the number types of the device families' tags and commands, mostly at compile time: two
 * helper templates look at the underlying type of each enumeration, and a wrong width stops the
 * build instead of failing a run. A few fixed numbers are left for the run itself, where the
 * choice between signed and unsigned shows in the result of a comparison.
 */
#include "serial/device_tags.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{

template <typename TTag>
constexpr bool isSigned32 = std::is_same<std::underlying_type_t<TTag>, qint32>::value;

// Extended commands are held to unsigned 32 bits: 0xF0001000 has its top bit set and would read as
// -268431360 in a qint32.
template <typename TFamilyTag, typename TFamilyCommand, typename TFamilyExtended>
constexpr bool familyKindsOk = isSigned32<TFamilyTag> && isSigned32<TFamilyCommand>
    && std::is_same<std::underlying_type_t<TFamilyExtended>, quint32>::value;

} // namespace

// Family code and the access rules pick their overload by the tag's type:
// every kind must be a type of its own, of the width its numbers need.
TEST(DeviceTags, EveryKindIsItsOwnTypeOfItsWidth)
{
    using namespace NDataHandler;
    static_assert(isSigned32<ETag> && isSigned32<ECommandTag>, "common kinds are signed 32-bit");
    static_assert(familyKindsOk<NIGX8::ETag, NIGX8::ECommandTag, NIGX8::EExtendedCommandTag>, "IGX8");
    static_assert(familyKindsOk<NIGX3::ETag, NIGX3::ECommandTag, NIGX3::EExtendedCommandTag>, "IGX3");
    static_assert(familyKindsOk<NIGX4::ETag, NIGX4::ECommandTag, NIGX4::EExtendedCommandTag>, "IGX4");
    static_assert(familyKindsOk<NIGX5::ETag, NIGX5::ECommandTag, NIGX5::EExtendedCommandTag>, "IGX5");
    static_assert(familyKindsOk<NIGX6::ETag, NIGX6::ECommandTag, NIGX6::EExtendedCommandTag>, "IGX6");
    static_assert(familyKindsOk<NSDX002::ETag, NSDX002::ECommandTag, NSDX002::EExtendedCommandTag>, "SDX002");
    static_assert(familyKindsOk<NSDX003::ETag, NSDX003::ECommandTag, NSDX003::EExtendedCommandTag>, "SDX003");
    static_assert(familyKindsOk<NROTAVO::ETag, NROTAVO::ECommandTag, NROTAVO::EExtendedCommandTag>, "ROTAVO");
    static_assert(familyKindsOk<NNOXA::ETag, NNOXA::ECommandTag, NNOXA::EExtendedCommandTag>, "NOXA");
    static_assert(familyKindsOk<NSKARN::ETag, NSKARN::ECommandTag, NSKARN::EExtendedCommandTag>, "SKARN");
    // The width checks would still pass if one family's tag were a mere alias of another's, so
    // identity needs its own check.
    static_assert(!std::is_same<NIGX3::ETag, NIGX4::ETag>::value && !std::is_same<NIGX3::ETag, ETag>::value
                      && !std::is_same<NIGX3::ETag, NIGX3::ECommandTag>::value,
                  "distinct kinds");

    // Extended commands compare unsigned: the bootloader command lies above
    // every small command number.
    EXPECT_EQ(NIGX3::E_EXTCMD_BOOTLOADER, 0xF0001000u);
    // As signed numbers, a value with the top bit set would sort below 0x11 and this would fail.
    EXPECT_GT(NSKARN::E_EXTCMD_BOOTLOADER, NSKARN::EExtendedCommandTag(0x11));
    EXPECT_EQ(NROTAVO::E_TAG_LOGIN, 0x1804);
    // 65535 has to stay positive; a signed 16-bit type would turn it into -1.
    EXPECT_EQ(E_TAG_DEVICE_ID, 0xFFFF);
}
