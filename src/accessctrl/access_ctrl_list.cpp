/*
 * Decides which PIN level a device tag or command needs by looking its number up in fixed range
 * tables. Each getRequiredPinLevel() overload pairs the table of its own tag type with one slot of
 * m_aiCounts and hands both to lookUp(), which walks the rows in order and stops at the first
 * range that holds the tag. The constructor fills the slots from the table sizes, so table, slot
 * number and initialiser position must stay in step when a tag kind is added. A lookup changes
 * nothing but the caller's level, and that only on a hit.
 */
#include "accessctrl/access_ctrl_list.h"

#include <cstddef>

// The tables are constant-initialised: complete before any dynamic
// initialisation runs, so no start-up code can see them half built. The
// compiler checks that where it can.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 10
#define QFT_CONSTINIT __constinit
#else
#define QFT_CONSTINIT
#endif

namespace NAccessCtrl
{

namespace
{

using NAccessHandler::EPinLevel;

// The alias lets countOf() and lookUp() deduce the tag type from a table. The row's destructor is
// not trivial, so the tables cannot be constexpr variables; they are const and rely on the
// constexpr constructors for constant initialisation.
template <typename T>
using TRow = CAccessCtrlList::CAccessCtrlListMember<T>;

// A rule with this level is still a rule: common tag 0x10FF gives true with L0, while 0x10F1,
// which no common row holds, gives false.
constexpr EPinLevel L0 = NAccessHandler::E_PINLEVEL_NO_ACCESS;
constexpr EPinLevel OP = NAccessHandler::E_PINLEVEL_OPERATOR;
constexpr EPinLevel SV = NAccessHandler::E_PINLEVEL_SERVICE;
constexpr EPinLevel MA = NAccessHandler::E_PINLEVEL_MASTER;

// The families whose tables agree share one row list; each tag kind still
// gets its own table, instantiated over its own type.

// NDataHandler::ETag.
template <typename T>
QFT_CONSTINIT const TRow<T> COMMON_TAG_RULES[] = {
    {T(0x10F0), T(0x10F0), OP},
    {T(0x10FF), T(0x10FF), L0},
    {T(0xFFF0), T(0xFFFF), L0},
};

// NDataHandler::ECommandTag.
template <typename T>
QFT_CONSTINIT const TRow<T> COMMON_COMMAND_RULES[] = {
    {T(0x0), T(0x1), MA},
    {T(0x3), T(0x4), L0},
};

// IGX8 ETag. Row 12 covers 0x10FE before row 13 does: 0x10FE needs Master.
template <typename T>
QFT_CONSTINIT const TRow<T> IGX8_TAG_RULES[] = {
    {T(0x1000), T(0x100C), MA},
    {T(0x100D), T(0x100D), SV},
    {T(0x100E), T(0x1018), MA},
    {T(0x1019), T(0x1019), SV},
    {T(0x101A), T(0x101A), OP},
    {T(0x101B), T(0x101B), MA},
    {T(0x101C), T(0x101C), OP},
    {T(0x101E), T(0x1024), MA},
    {T(0x1025), T(0x1025), OP},
    {T(0x1026), T(0x1032), MA},
    {T(0x1033), T(0x1033), OP},
    {T(0x1034), T(0x10FE), MA},
    {T(0x10FE), T(0x10FF), L0},
    {T(0x1100), T(0x17FF), MA},
    {T(0x1800), T(0x1805), L0},
    {T(0x1806), T(0x1806), MA},
    {T(0x1807), T(0x1807), L0},
    {T(0x1808), T(0x1808), MA},
    {T(0x1809), T(0x181F), L0},
    {T(0x1900), T(0x3FFF), MA},
    {T(0x5000), T(0x51FF), SV},
    {T(0x6000), T(0x61FF), MA},
    {T(0x6300), T(0x64FF), MA},
    {T(0xC000), T(0xC00F), L0},
    {T(0xC010), T(0xC01F), MA},
    {T(0xE000), T(0xE0FF), L0},
    {T(0xFFF0), T(0xFFFF), L0},
};

// IGX8 ECommandTag.
template <typename T>
QFT_CONSTINIT const TRow<T> IGX8_COMMAND_RULES[] = {
    {T(0x0), T(0x1), MA},
    {T(0x2), T(0x2), OP},
    {T(0x3), T(0x4), L0},
    {T(0x5), T(0x7), L0},
    {T(0x8), T(0xB), SV},
    {T(0xC), T(0xC), OP},
    {T(0xD), T(0x10), MA},
    {T(0x11), T(0x11), L0},
    {T(0x12), T(0x12), SV},
    {T(0x13), T(0x13), OP},
    {T(0x14), T(0x14), L0},
    {T(0x15), T(0x15), OP},
    {T(0x16), T(0x19), SV},
    {T(0x1A), T(0x1B), L0},
    {T(0xC010), T(0xC010), MA},
};

// IGX8 EExtendedCommandTag: no bootloader command row.
template <typename T>
QFT_CONSTINIT const TRow<T> IGX8_EXTENDED_RULES[] = {
    {T(0x1u), T(0x1u), MA},
    {T(0xC000u), T(0xC000u), L0},
    {T(0xC010u), T(0xC010u), MA},
    {T(0xF0000000u), T(0xF0000000u), L0},
};

// ETag of IGX3, IGX4, IGX5 and IGX6.
template <typename T>
QFT_CONSTINIT const TRow<T> IGX_TAG_RULES[] = {
    {T(0x1000), T(0x1012), MA},
    {T(0x1013), T(0x1013), SV},
    {T(0x1014), T(0x1015), MA},
    {T(0x1016), T(0x1016), SV},
    {T(0x1017), T(0x10D8), MA},
    {T(0x10F0), T(0x10F0), OP},
    {T(0x10F1), T(0x10F2), L0},
    {T(0x10FD), T(0x10FD), MA},
    {T(0x10FE), T(0x10FF), L0},
    {T(0x1100), T(0x17FF), MA},
    {T(0x1800), T(0x1805), L0},
    {T(0x1806), T(0x1806), MA},
    {T(0x1807), T(0x1807), L0},
    {T(0x1808), T(0x1808), MA},
    {T(0x1809), T(0x181F), L0},
    {T(0x1900), T(0x3FFF), MA},
    {T(0x4000), T(0x44FF), L0},
    {T(0x5000), T(0x51FF), SV},
    {T(0x6300), T(0xC01F), MA},
    {T(0xC020), T(0xE0FF), L0},
    {T(0xFFE0), T(0xFFFF), L0},
};

// ECommandTag of IGX3, IGX4, IGX5 and IGX6.
template <typename T>
QFT_CONSTINIT const TRow<T> IGX_COMMAND_RULES[] = {
    {T(0x0), T(0x1), MA},
    {T(0x2), T(0x2), OP},
    {T(0x3), T(0x7), L0},
    {T(0x8), T(0xB), SV},
    {T(0xC), T(0xC), OP},
    {T(0xD), T(0x10), MA},
    {T(0x11), T(0x14), L0},
    {T(0x15), T(0x15), OP},
    {T(0x16), T(0x19), SV},
    {T(0x1A), T(0x1D), L0},
    {T(0xC010), T(0xC010), MA},
};

// EExtendedCommandTag of IGX3, IGX4, IGX5 and IGX6.
template <typename T>
QFT_CONSTINIT const TRow<T> IGX_EXTENDED_RULES[] = {
    {T(0x1u), T(0x11u), SV},
    {T(0xC010u), T(0xC021u), MA},
    {T(0xF0000000u), T(0xF0000000u), L0},
    {T(0xF0001000u), T(0xF0001000u), MA},
};

// ETag of SDX002, SDX003, ROTAVO, NOXA and SKARN. Row 1 covers 0x10F0 to
// 0x10F2 before rows 2 and 3 do: those tags need Master, as stored.
template <typename T>
QFT_CONSTINIT const TRow<T> SDX_TAG_RULES[] = {
    {T(0x1000), T(0x10FD), MA},
    {T(0x10F0), T(0x10F0), OP},
    {T(0x10F1), T(0x10F2), L0},
    {T(0x1800), T(0x1805), L0},
    {T(0x1806), T(0x1806), MA},
    {T(0x1807), T(0x1807), L0},
    {T(0x1808), T(0x1808), MA},
    {T(0x1809), T(0x181F), L0},
    {T(0x10FE), T(0x10FF), L0},
    {T(0x4000), T(0x40FF), L0},
    {T(0x7000), T(0x70FF), L0},
    {T(0x7100), T(0x71FF), L0},
    {T(0xD000), T(0xDFFF), L0},
    {T(0xE000), T(0xE0FF), L0},
    {T(0xFFF0), T(0xFFFF), L0},
};

// ECommandTag of SDX002, SDX003, ROTAVO, NOXA and SKARN.
template <typename T>
QFT_CONSTINIT const TRow<T> SDX_COMMAND_RULES[] = {
    {T(0x0), T(0x1), MA},
    {T(0x3), T(0x4), L0},
    {T(0x5), T(0x8), OP},
    {T(0x9), T(0x9), SV},
    {T(0xA), T(0xA), OP},
    {T(0xB), T(0xC), MA},
    {T(0xD), T(0xE), SV},
    {T(0xF), T(0x11), MA},
};

// EExtendedCommandTag of SDX002, SDX003, ROTAVO, NOXA and SKARN.
template <typename T>
QFT_CONSTINIT const TRow<T> SDX_EXTENDED_RULES[] = {
    {T(0x0u), T(0x1u), MA},
    {T(0x2u), T(0x2u), OP},
    {T(0xF0000000u), T(0xF0000000u), L0},
    {T(0xF0001000u), T(0xF0001000u), MA},
};

// Takes the row count from the array type alone and reads no row, so a row added to a table is
// counted without a number to update by hand.
template <typename T, std::size_t N>
constexpr qint32 countOf(const TRow<T> (&)[N])
{
    return static_cast<qint32>(N);
}

// A linear first-match walk: where ranges overlap, the earlier row wins.
template <typename T, std::size_t N>
bool lookUp(const TRow<T> (&a_raoRows)[N], qint32 a_iCount, const T& a_rtTag, EPinLevel& a_reRequiredPinLevel)
{
    // Checked before the cast below, because a negative count turned into std::size_t would become
    // huge and pass for a full table.
    if (a_iCount < 1)
        return false;
    // The smaller of count and array size bounds the walk, so a count that is too large cannot run
    // past the array. One that is too small cuts the walk short: 3 on a 27-row table would leave
    // 24 rows unread.
    const std::size_t uCount = static_cast<std::size_t>(a_iCount) < N ? static_cast<std::size_t>(a_iCount) : N;
    for (std::size_t u = 0; u < uCount; ++u)
    {
        // Both ends belong to the range, so a row such as 0x10F0 to 0x10F0 matches exactly one
        // tag. Rows need no sorting, but swapping two that overlap can change the answer.
        if (a_raoRows[u].getRange().contains(a_rtTag))
        {
            // The level is written only on a hit; a caller that ignores a false result goes on
            // with whatever its variable held before.
            a_reRequiredPinLevel = a_raoRows[u].getRequiredPinLevel();
            return true;
        }
    }
    return false;
}

} // namespace

// One list is shared by all callers. It is built on the first call, which C++ makes happen once
// even with several threads, and it has static storage, so callers must not delete it.
CAccessCtrlList* CAccessCtrlList::instance()
{
    static CAccessCtrlList s_oList;
    return &s_oList;
}

// The position in this list is the slot number the overloads use: 0 and 1 for the common kinds, 2
// to 4 for IGX8, then three per family in the order tag, command, extended command. An entry
// inserted in the middle shifts the later slots, so the overloads behind it need new numbers too.
// With the present rows the first three slots hold 3, 2 and 27.
CAccessCtrlList::CAccessCtrlList()
    : m_aiCounts {
        countOf(COMMON_TAG_RULES<NDataHandler::ETag>),
        countOf(COMMON_COMMAND_RULES<NDataHandler::ECommandTag>),
        countOf(IGX8_TAG_RULES<NDataHandler::NIGX8::ETag>),
        countOf(IGX8_COMMAND_RULES<NDataHandler::NIGX8::ECommandTag>),
        countOf(IGX8_EXTENDED_RULES<NDataHandler::NIGX8::EExtendedCommandTag>),
        countOf(IGX_TAG_RULES<NDataHandler::NIGX3::ETag>),
        countOf(IGX_COMMAND_RULES<NDataHandler::NIGX3::ECommandTag>),
        countOf(IGX_EXTENDED_RULES<NDataHandler::NIGX3::EExtendedCommandTag>),
        countOf(IGX_TAG_RULES<NDataHandler::NIGX4::ETag>),
        countOf(IGX_COMMAND_RULES<NDataHandler::NIGX4::ECommandTag>),
        countOf(IGX_EXTENDED_RULES<NDataHandler::NIGX4::EExtendedCommandTag>),
        countOf(IGX_TAG_RULES<NDataHandler::NIGX5::ETag>),
        countOf(IGX_COMMAND_RULES<NDataHandler::NIGX5::ECommandTag>),
        countOf(IGX_EXTENDED_RULES<NDataHandler::NIGX5::EExtendedCommandTag>),
        countOf(IGX_TAG_RULES<NDataHandler::NIGX6::ETag>),
        countOf(IGX_COMMAND_RULES<NDataHandler::NIGX6::ECommandTag>),
        countOf(IGX_EXTENDED_RULES<NDataHandler::NIGX6::EExtendedCommandTag>),
        countOf(SDX_TAG_RULES<NDataHandler::NSDX002::ETag>),
        countOf(SDX_COMMAND_RULES<NDataHandler::NSDX002::ECommandTag>),
        countOf(SDX_EXTENDED_RULES<NDataHandler::NSDX002::EExtendedCommandTag>),
        countOf(SDX_TAG_RULES<NDataHandler::NSDX003::ETag>),
        countOf(SDX_COMMAND_RULES<NDataHandler::NSDX003::ECommandTag>),
        countOf(SDX_EXTENDED_RULES<NDataHandler::NSDX003::EExtendedCommandTag>),
        countOf(SDX_TAG_RULES<NDataHandler::NROTAVO::ETag>),
        countOf(SDX_COMMAND_RULES<NDataHandler::NROTAVO::ECommandTag>),
        countOf(SDX_EXTENDED_RULES<NDataHandler::NROTAVO::EExtendedCommandTag>),
        countOf(SDX_TAG_RULES<NDataHandler::NNOXA::ETag>),
        countOf(SDX_COMMAND_RULES<NDataHandler::NNOXA::ECommandTag>),
        countOf(SDX_EXTENDED_RULES<NDataHandler::NNOXA::EExtendedCommandTag>),
        countOf(SDX_TAG_RULES<NDataHandler::NSKARN::ETag>),
        countOf(SDX_COMMAND_RULES<NDataHandler::NSKARN::ECommandTag>),
        countOf(SDX_EXTENDED_RULES<NDataHandler::NSKARN::EExtendedCommandTag>)}
{
}

// Tag 0xFFF5 misses two rows and gets L0 from the third; 0x1000 is in no common row and gives
// false, although the family tables do hold it.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(COMMON_TAG_RULES<NDataHandler::ETag>, m_aiCounts[0], a_reTag, a_reRequiredPinLevel);
}

// Command 0x2 falls in the gap between the two rows and gives false, whereas the IGX8 and IGX
// command tables put it at Operator.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(COMMON_COMMAND_RULES<NDataHandler::ECommandTag>, m_aiCounts[1], a_reTag, a_reRequiredPinLevel);
}

// 0x10FF lies just past row 12 and so reaches row 13, which gives L0. 0x101D sits between two rows
// and is not found.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX8::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX8_TAG_RULES<NDataHandler::NIGX8::ETag>, m_aiCounts[2], a_reTag, a_reRequiredPinLevel);
}

// 0xC010 is reached only after 14 misses and needs Master. 0x1C is not found here, but the IGX
// families allow it with L0.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX8::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX8_COMMAND_RULES<NDataHandler::NIGX8::ECommandTag>, m_aiCounts[3], a_reTag, a_reRequiredPinLevel);
}

// 0x1 needs Master, and 0x2 is not found because the rows here are single values, not spans.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX8::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX8_EXTENDED_RULES<NDataHandler::NIGX8::EExtendedCommandTag>, m_aiCounts[4], a_reTag, a_reRequiredPinLevel);
}

// The row list is shared with IGX4 to IGX6, so an edit to it changes all four families. Tag 0x10FE
// gives L0 here, unlike on IGX8.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX3::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_TAG_RULES<NDataHandler::NIGX3::ETag>, m_aiCounts[5], a_reTag, a_reRequiredPinLevel);
}

// 0x12 falls in the row 0x11 to 0x14 and gives L0, where IGX8 asks for Service.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX3::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_COMMAND_RULES<NDataHandler::NIGX3::ECommandTag>, m_aiCounts[6], a_reTag, a_reRequiredPinLevel);
}

// 0x11 is the last command of the first row and needs Service; 0x12 is not found. 0x1 needs
// Service here but Master on IGX8.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX3::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_EXTENDED_RULES<NDataHandler::NIGX3::EExtendedCommandTag>, m_aiCounts[7], a_reTag, a_reRequiredPinLevel);
}

// The wide row 0x6300 to 0xC01F takes in 0x7000, which therefore needs Master; IGX8 has no row for
// that tag.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX4::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_TAG_RULES<NDataHandler::NIGX4::ETag>, m_aiCounts[8], a_reTag, a_reRequiredPinLevel);
}

// 0x15 has a row of its own, the eighth, and needs Operator, while its neighbours 0x14 and 0x16
// give L0 and Service.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX4::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_COMMAND_RULES<NDataHandler::NIGX4::ECommandTag>, m_aiCounts[9], a_reTag, a_reRequiredPinLevel);
}

// 0xC021 still needs Master as the upper end of its row; 0xC022 is not found.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX4::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_EXTENDED_RULES<NDataHandler::NIGX4::EExtendedCommandTag>, m_aiCounts[10], a_reTag, a_reRequiredPinLevel);
}

// Rows 19 and 20 meet without a gap: 0xC01F needs Master and 0xC020 gives L0.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX5::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_TAG_RULES<NDataHandler::NIGX5::ETag>, m_aiCounts[11], a_reTag, a_reRequiredPinLevel);
}

// The border between rows 3 and 4 lies between 0x7, which gives L0, and 0x8, which needs Service.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX5::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_COMMAND_RULES<NDataHandler::NIGX5::ECommandTag>, m_aiCounts[12], a_reTag, a_reRequiredPinLevel);
}

// The two highest rows are single values, so 0xF0000001 between them is not found.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX5::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_EXTENDED_RULES<NDataHandler::NIGX5::EExtendedCommandTag>, m_aiCounts[13], a_reTag, a_reRequiredPinLevel);
}

// 0x6000 lies between the rows ending at 0x51FF and starting at 0x6300 and is not found, though
// IGX8 lists it under Master.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX6::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_TAG_RULES<NDataHandler::NIGX6::ETag>, m_aiCounts[14], a_reTag, a_reRequiredPinLevel);
}

// 0x1D is the last of the low commands with a row; 0x1E gives false, and only 0xC010 follows.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX6::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_COMMAND_RULES<NDataHandler::NIGX6::ECommandTag>, m_aiCounts[15], a_reTag, a_reRequiredPinLevel);
}

// 0xC000 has no row in this list and gives false, while IGX8 answers it with L0.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NIGX6::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(IGX_EXTENDED_RULES<NDataHandler::NIGX6::EExtendedCommandTag>, m_aiCounts[16], a_reTag, a_reRequiredPinLevel);
}

// The rows are shared by five families and are not in ascending order: 0x10FE passes the first
// eight and gets L0 from the ninth.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NSDX002::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_TAG_RULES<NDataHandler::NSDX002::ETag>, m_aiCounts[17], a_reTag, a_reRequiredPinLevel);
}

// 0x5 needs Operator here but no login on the IGX families, so a command number must keep its own
// family's type.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NSDX002::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_COMMAND_RULES<NDataHandler::NSDX002::ECommandTag>, m_aiCounts[18], a_reTag, a_reRequiredPinLevel);
}

// 0x2 needs Operator; 0x3 is not found.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NSDX002::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_EXTENDED_RULES<NDataHandler::NSDX002::EExtendedCommandTag>, m_aiCounts[19], a_reTag, a_reRequiredPinLevel);
}

// 0x1100 gives false, as no row covers 0x1100 to 0x17FF; the IGX8 and IGX tables ask for Master
// there.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NSDX003::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_TAG_RULES<NDataHandler::NSDX003::ETag>, m_aiCounts[20], a_reTag, a_reRequiredPinLevel);
}

// 0x9 needs Service although 0x8 and 0xA on either side need only Operator.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NSDX003::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_COMMAND_RULES<NDataHandler::NSDX003::ECommandTag>, m_aiCounts[21], a_reTag, a_reRequiredPinLevel);
}

// 0x0 needs Master; the IGX8 and IGX extended lists start at 0x1 and would not find it.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NSDX003::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_EXTENDED_RULES<NDataHandler::NSDX003::EExtendedCommandTag>, m_aiCounts[22], a_reTag, a_reRequiredPinLevel);
}

// 0x7050 is answered by row 11 and 0x7150 by row 12, both with L0.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NROTAVO::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_TAG_RULES<NDataHandler::NROTAVO::ETag>, m_aiCounts[23], a_reTag, a_reRequiredPinLevel);
}

// 0x11 ends the last row and needs Master, and 0x12 is not found.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NROTAVO::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_COMMAND_RULES<NDataHandler::NROTAVO::ECommandTag>, m_aiCounts[24], a_reTag, a_reRequiredPinLevel);
}

// 0xC010 gives false here, while the IGX8 and IGX extended lists hold it under Master.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NROTAVO::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_EXTENDED_RULES<NDataHandler::NROTAVO::EExtendedCommandTag>, m_aiCounts[25], a_reTag, a_reRequiredPinLevel);
}

// 0xDFFF and 0xE000 fall in neighbouring rows, both L0; 0xE100 is past them and not found.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NNOXA::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_TAG_RULES<NDataHandler::NNOXA::ETag>, m_aiCounts[26], a_reTag, a_reRequiredPinLevel);
}

// 0xC needs Master and 0xD, which opens the next row, needs Service.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NNOXA::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_COMMAND_RULES<NDataHandler::NNOXA::ECommandTag>, m_aiCounts[27], a_reTag, a_reRequiredPinLevel);
}

bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NNOXA::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_EXTENDED_RULES<NDataHandler::NNOXA::EExtendedCommandTag>, m_aiCounts[28], a_reTag, a_reRequiredPinLevel);
}

// 0x40FF gives L0 but 0x4100 is not found, whereas the IGX row runs on to 0x44FF.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NSKARN::ETag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_TAG_RULES<NDataHandler::NSKARN::ETag>, m_aiCounts[29], a_reTag, a_reRequiredPinLevel);
}

bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NSKARN::ECommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_COMMAND_RULES<NDataHandler::NSKARN::ECommandTag>, m_aiCounts[30], a_reTag, a_reRequiredPinLevel);
}

// This uses the last slot, so a further tag kind also needs a larger m_aiCounts. 0xF0001000
// matches the fourth row and needs Master.
bool CAccessCtrlList::getRequiredPinLevel(const NDataHandler::NSKARN::EExtendedCommandTag& a_reTag, EPinLevel& a_reRequiredPinLevel) const
{
    return lookUp(SDX_EXTENDED_RULES<NDataHandler::NSKARN::EExtendedCommandTag>, m_aiCounts[31], a_reTag, a_reRequiredPinLevel);
}

} // namespace NAccessCtrl
