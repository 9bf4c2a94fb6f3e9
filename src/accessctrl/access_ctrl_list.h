/*
 * Maps a device tag to the PIN level it needs, through one overloaded query per tag kind. The
 * argument's enumeration type selects the overload and with it the rule table, so the same number
 * can need different levels on different families: command 0x5 needs no login on IGX8 but Operator
 * on SDX002. A rule joins an inclusive CRange to a level, and both templates have constexpr
 * constructors so that whole tables can be constant-initialised. Callers fetch the shared list
 * through instance() and must check the returned bool before they use the level.
 */
#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_LIST_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_LIST_H

#include "accesshandler/pin_level.h"
#include "serial/device_tags.h"

#include <QtGlobal>

namespace NAccessCtrl
{

// The access rules of every device family: for each of the 32 tag kinds a
// fixed table of tag ranges and the PIN level each one needs. The tables
// are constant-initialised program data, complete before main runs, and
// never change.
class CAccessCtrlList
{
public:
    // An inclusive range of tags of one tag kind.
    template <typename T>
    class CRange
    {
    public:
        // Must stay constexpr, as the rule tables depend on it for their constant initialisation.
        // The order of the two ends is not checked: a range built with from above to holds no tag
        // at all.
        constexpr CRange(T a_tFrom, T a_tTo)
            : m_tFrom(a_tFrom)
            , m_tTo(a_tTo)
        {
        }
        // The virtual destructor keeps this from being a literal type, so a table of rules can be
        // const with constant initialisation but not a constexpr variable.
        virtual ~CRange() {}

        // Signed for ETag and ECommandTag, unsigned for EExtendedCommandTag:
        // the comparison of the enumeration's own underlying type.
        bool contains(T a_tTag) const { return m_tFrom <= a_tTag && a_tTag <= m_tTo; }

    private:
        // Both ends are part of the range; equal ends describe a single tag.
        T m_tFrom;
        T m_tTo;
    };

    // One rule: a range and the level it needs.
    template <typename T>
    class CAccessCtrlListMember
    {
    public:
        // Constexpr for the same reason as the range it builds; a constructor that did work at run
        // time would move the tables to dynamic initialisation.
        constexpr CAccessCtrlListMember(T a_tFrom, T a_tTo, NAccessHandler::EPinLevel a_eRequiredPinLevel)
            : m_oRange(a_tFrom, a_tTo)
            , m_eRequiredPinLevel(a_eRequiredPinLevel)
        {
        }
        virtual ~CAccessCtrlListMember() {}

        // The reference points into this rule and is valid only as long as the rule lives, which
        // for table rows is the whole run of the program.
        const CRange<T>& getRange() const { return m_oRange; }
        NAccessHandler::EPinLevel getRequiredPinLevel() const { return m_eRequiredPinLevel; }

    private:
        CRange<T> m_oRange;
        // Handed out as stored. The rule itself compares no levels; weighing this against the
        // level a user has is left to the caller.
        NAccessHandler::EPinLevel m_eRequiredPinLevel;
    };

    // Returns the same pointer on each call. The list stays owned by the class, so the caller does
    // not delete it.
    static CAccessCtrlList* instance();

    virtual ~CAccessCtrlList() {}

    // The first rule whose range holds the tag decides: true and its level.
    // No rule: false, a_reRequiredPinLevel as it was. Level 0 means no login
    // is needed; not found means the operation is not allowed.
    bool getRequiredPinLevel(const NDataHandler::ETag& a_reTag, NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    // The rules stated for the first overload hold for those below as well. Different enumerations
    // do not convert to one another, so a raw number has to be cast to the right family's type
    // before the call, and that cast decides which table answers.
    bool getRequiredPinLevel(const NDataHandler::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX8::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX8::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    // Extended commands have their own tables: on IGX8, 0x2 is an Operator command but is not
    // found as an extended command.
    bool getRequiredPinLevel(const NDataHandler::NIGX8::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    // IGX3 to IGX6 answer alike for equal numbers, because their tables are built from the same
    // rows.
    bool getRequiredPinLevel(const NDataHandler::NIGX3::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX3::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX3::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX4::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX4::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX4::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX5::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX5::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX5::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX6::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX6::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NIGX6::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    // The same holds from here on for SDX002, SDX003, ROTAVO, NOXA and SKARN, which share another
    // set of rows.
    bool getRequiredPinLevel(const NDataHandler::NSDX002::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NSDX002::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NSDX002::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NSDX003::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NSDX003::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NSDX003::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NROTAVO::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NROTAVO::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NROTAVO::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NNOXA::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NNOXA::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NNOXA::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NSKARN::ETag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NSKARN::ECommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;
    bool getRequiredPinLevel(const NDataHandler::NSKARN::EExtendedCommandTag& a_reTag,
                             NAccessHandler::EPinLevel& a_reRequiredPinLevel) const;

private:
    // Private, so that callers use the list from instance(); it only fills in the counts.
    CAccessCtrlList();

    // The entry count of each table, in the order the tables are declared.
    qint32 m_aiCounts[32];
};

} // namespace NAccessCtrl

#endif
