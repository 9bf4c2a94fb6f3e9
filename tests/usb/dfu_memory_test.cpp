/*
 * Checks how memory layout strings of the form "@name/address/count*size" are parsed into
 * segments. The rows of three tables, for valid, odd and malformed text, run through one
 * parameterized test that feeds the same text to a plain DfuMemory and to a DfuMemoryZOV, which
 * also derives a type from the name. The separate tests at the end cover what the tables cannot,
 * chiefly what an object keeps when it parses several times.
 */
#include "usb/dfu/dfu_memory.h"

#include <gtest/gtest.h>

#include <vector>

using qx_usb::dfu::DfuMemory;
using qx_usb::dfu::DfuMemorySegment;
using qx_usb::dfu::DfuMemoryZOV;

namespace
{

struct Segment
{
    uint32_t address;
    uint16_t sectorCount;
    // In bytes, after the multiplier: 016K is 16384. The largest K value that fits 16 bits is 63,
    // giving 64512.
    uint16_t sectorSize;
    // The letter's distance from 'a', so a is 0, d is 3 and g is 6.
    uint8_t permission;
};

struct LayoutCase
{
    const char* text;
    int result;
    // The name includes a blank before the first slash, as in "ZOV_CIC ".
    const char* name; // nullptr: not checked
    std::vector<Segment> segments;
    // Can be -1 where result is 0: the layout is well formed, but its name has no word that gives
    // a type.
    int zovResult;
    // 1 for ZOV_FIRMWARE, 2 for ZOV_CIC and -1 if neither is found or the text is malformed.
    int32_t type;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of LayoutCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const LayoutCase& a_case, std::ostream* a_stream)
{
    *a_stream << "'" << a_case.text << "'";
}

class Layout : public ::testing::TestWithParam<LayoutCase>
{
};

} // namespace

TEST_P(Layout, Parses)
{
    const LayoutCase& c = GetParam();
    DfuMemory memory;
    EXPECT_EQ(memory.parse(c.text), c.result);
    if (c.name != nullptr)
    {
        EXPECT_EQ(memory.name, c.name);
    }
    // Has to stop the test on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(memory.segments.size(), c.segments.size());
    for (size_t i = 0; i < c.segments.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(memory.segments[i].address, c.segments[i].address);
        EXPECT_EQ(memory.segments[i].sectorCount, c.segments[i].sectorCount);
        EXPECT_EQ(memory.segments[i].sectorSize, c.segments[i].sectorSize);
        EXPECT_EQ(memory.segments[i].permission, c.segments[i].permission);
    }

    // A fresh object, so that type starts from its initial value.
    DfuMemoryZOV zov;
    EXPECT_EQ(zov.parse(c.text), c.zovResult);
    EXPECT_EQ(zov.type, c.type);
    // Holds for rows with zovResult -1 as well: an unknown name still leaves the parsed segments
    // in place.
    EXPECT_EQ(zov.segments.size(), c.segments.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Valid, Layout, ::testing::Values(
    LayoutCase{"@ZOV_FIRMWARE /0x8000/480*001Kg", 0, "ZOV_FIRMWARE ", {{0x8000, 480, 1024, 6}}, 0, 1},
    LayoutCase{"@ZOV_CIC /0x0/01*016Bg", 0, "ZOV_CIC ", {{0, 1, 16, 6}}, 0, 2},
    LayoutCase{"@Flash/0x8000/04*016Kg/0x18000/01*032Ka", 0, "Flash",
               {{0x8000, 4, 16384, 6}, {0x18000, 1, 32768, 0}}, -1, -1},
    LayoutCase{"@Other memory/0x0/01*001Kg", 0, "Other memory", {{0, 1, 1024, 6}}, -1, -1},
    LayoutCase{"@ZOV_FIRMWARE/0x08000000/01*001Kb", 0, "ZOV_FIRMWARE", {{0x08000000, 1, 1024, 1}}, -1, -1},
    LayoutCase{"@Flash/0xFFFFFFFF/65535*063Kg", 0, "Flash", {{0xFFFFFFFF, 65535, 64512, 6}}, -1, -1},
    LayoutCase{"@Flash/0x0/1*65535Bd", 0, "Flash", {{0, 1, 65535, 3}}, -1, -1},
    LayoutCase{"@x ZOV_CIC /0x0/1*1Ba", 0, "x ZOV_CIC ", {{0, 1, 1, 0}}, 0, 2}));

// These rows look irregular, yet the plain parser accepts them all. In the name rows the blank
// after the word matters: "ZOV_CIC " gives type 2 in the valid table, while "ZOV_CIC" directly
// before the slash gives none.
INSTANTIATE_TEST_SUITE_P(Odd, Layout, ::testing::Values(
    // A multiplier other than B or K gives sector size 0.
    LayoutCase{"@Flash/0x8000/04*016Mg", 0, "Flash", {{0x8000, 4, 0, 6}}, -1, -1},
    // Addresses: no digits read as 0; no prefix is still hexadecimal;
    // leading blanks and trailing junk are ignored.
    LayoutCase{"@Flash/zz/1*1Kg", 0, "Flash", {{0, 1, 1024, 6}}, -1, -1},
    LayoutCase{"@Flash/8000/1*1Kg", 0, "Flash", {{0x8000, 1, 1024, 6}}, -1, -1},
    LayoutCase{"@Flash/  0X1aB/1*1Kg", 0, "Flash", {{0x1AB, 1, 1024, 6}}, -1, -1},
    LayoutCase{"@Flash/0x10zz/1*1Kg", 0, "Flash", {{0x10, 1, 1024, 6}}, -1, -1},
    LayoutCase{"@Flash/0x/1*1Kg", 0, "Flash", {{0, 1, 1024, 6}}, -1, -1},
    // Counts and sizes: blanks, a plus sign, leading zeros, no digits.
    LayoutCase{"@Flash/0x0/ +7*0000008Kg", 0, "Flash", {{0, 7, 8192, 6}}, -1, -1},
    LayoutCase{"@Flash/0x0/x*xKg", 0, "Flash", {{0, 0, 0, 6}}, -1, -1},
    LayoutCase{"@Flash/0x0/-0*1Kg", 0, "Flash", {{0, 0, 1024, 6}}, -1, -1},
    // An address left over at the end has no group and is ignored.
    LayoutCase{"@Flash/0x0/1*1Kg/0x4000", 0, "Flash", {{0, 1, 1024, 6}}, -1, -1},
    // A bad pair is skipped; the good one still counts.
    LayoutCase{"@Flash/0x0/1*Kg/0x4000/2*1Kg", 0, "Flash", {{0x4000, 2, 1024, 6}}, -1, -1},
    // Empty fields keep their place.
    LayoutCase{"@Flash//1*1Kg", 0, "Flash", {{0, 1, 1024, 6}}, -1, -1},
    // The name matches only as a whole word.
    LayoutCase{"@ZOV_CIC/0x0/01*016Bg", 0, "ZOV_CIC", {{0, 1, 16, 6}}, -1, -1},
    LayoutCase{"@zov_cic /0x0/01*016Bg", 0, "zov_cic ", {{0, 1, 16, 6}}, -1, -1},
    LayoutCase{"@ZOV_FIRMWARE2 /0x0/01*016Bg", 0, "ZOV_FIRMWARE2 ", {{0, 1, 16, 6}}, -1, -1}));

// No row leaves a segment behind. The expected name shows how far parsing got: it is empty when
// the overall form is wrong, such as a missing field, and "Flash" when only an address or sector
// group is bad. The size limit applies after multiplying, so 064K fails because 64 * 1024 is
// 65536, one more than 16 bits hold.
INSTANTIATE_TEST_SUITE_P(Malformed, Layout, ::testing::Values(
    LayoutCase{"", -1, "", {}, -1, -1},
    LayoutCase{"ZOV_FIRMWARE/0x8000/04*016Kg", -1, "", {}, -1, -1},
    LayoutCase{"@@x/0/1*1Kg", -1, "", {}, -1, -1},
    LayoutCase{"@x/0/1*1Kg@", -1, "", {}, -1, -1},
    LayoutCase{"x@Flash/0/1*1Kg", -1, "", {}, -1, -1},
    LayoutCase{"@/0x0/01*001Kg", -1, "", {}, -1, -1},
    LayoutCase{"@name/0x0", -1, "", {}, -1, -1},
    LayoutCase{"@name", -1, "", {}, -1, -1},
    LayoutCase{"@", -1, "", {}, -1, -1},
    LayoutCase{"@Flash/0x8000/04*Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x8000/04*016Kg,01*064Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x8000/04016Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x8000/1**1Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x8000/", -1, "Flash", {}, -1, -1},
    // Values that do not fit their fields are refused, never wrapped.
    LayoutCase{"@Flash/0x100000000/1*1Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x99999999999999999999/1*1Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/65536*1Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/99999999999999999999*1Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/1*064Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/1*65536Bg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/1*99999999999999999999Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/1*99999999999999999999Mg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/-1*1Kg", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/1*-1Kg", -1, "Flash", {}, -1, -1},
    // Permission letters outside a..g mean nothing in DfuSe.
    LayoutCase{"@Flash/0x0/1*1Kh", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/1*1KG", -1, "Flash", {}, -1, -1},
    LayoutCase{"@Flash/0x0/1*1K\xff", -1, "Flash", {}, -1, -1}));
// clang-format on

TEST(DfuMemoryParse, AppendsAndKeepsTheObjectUsable)
{
    DfuMemory memory;
    ASSERT_EQ(memory.parse("@A/0x0/1*1Kg"), 0);
    // A second parse replaces the name but adds its segments to those already there, so a caller
    // wanting one layout needs a new object.
    ASSERT_EQ(memory.parse("@B/0x4000/2*2Kg"), 0);
    EXPECT_EQ(memory.name, "B");
    ASSERT_EQ(memory.segments.size(), 2u);
    EXPECT_EQ(memory.segments[0].address, 0u);
    EXPECT_EQ(memory.segments[1].address, 0x4000u);

    // A refused text leaves the two earlier segments untouched.
    EXPECT_EQ(memory.parse("garbage"), -1);
    EXPECT_EQ(memory.segments.size(), 2u);
}

TEST(DfuMemoryParse, FailedBaseParseKeepsTheType)
{
    DfuMemoryZOV zov;
    ASSERT_EQ(zov.parse("@ZOV_CIC /0x0/01*016Bg"), 0);
    EXPECT_EQ(zov.type, DfuMemoryZOV::Cic);
    // This text lacks its sector field, so the base parse fails before the type is looked at and
    // Cic stays.
    EXPECT_EQ(zov.parse("@ZOV_FIRMWARE /0x0"), -1);
    EXPECT_EQ(zov.type, DfuMemoryZOV::Cic);
    // Here the base parse succeeds and only the name is unknown. The result is -1 as well, but the
    // type is reset, so the return value alone does not tell the two cases apart.
    EXPECT_EQ(zov.parse("@Other /0x0/1*1Kg"), -1);
    EXPECT_EQ(zov.type, DfuMemoryZOV::Unknown);
}

// Both words are present; the one that comes first in the text sets the type.
TEST(DfuMemoryParse, FirstMatchingWordDecides)
{
    DfuMemoryZOV zov;
    EXPECT_EQ(zov.parse("@ZOV_CIC ZOV_FIRMWARE /0x0/1*1Kg"), 0);
    EXPECT_EQ(zov.type, DfuMemoryZOV::Cic);
}

// Four different values, so that swapped arguments would show.
TEST(DfuMemoryParse, SegmentConstructor)
{
    const DfuMemorySegment segment(0x8000, 480, 1024, 6);
    EXPECT_EQ(segment.address, 0x8000u);
    EXPECT_EQ(segment.sectorCount, 480);
    EXPECT_EQ(segment.sectorSize, 1024);
    EXPECT_EQ(segment.permission, 6);
}
