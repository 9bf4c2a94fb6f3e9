/*
 * Finds, for a device identity, the function that asks an access rule object about the bootloader
 * command. A fixed table pairs identities with instantiations of one template; the lookup walks it
 * from the top and returns the function pointer without calling it. The caller tests that for
 * null, then calls it with a valid rule object.
 */
#include "downloadhandler/bootloader_command_access.h"

#include "accessctrl/access_ctrl_info_base.h"
#include "serial/device_tags.h"

namespace NDownloadHandler
{

namespace
{
// Matches whatever is asked for, but only as number or manufacturer; the family is compared
// literally.
constexpr int ANY = -1;

template <typename TExtendedCommandTag>
bool checkBootloaderCommand(NAccessCtrl::CAccessCtrlInfoBase* a_poInfo)
{
    // The cast keeps the numeric value of the NIGX3 enumerator and changes only its type, which is
    // what selects the family's checkAccess overload.
    return a_poInfo->checkAccess(static_cast<TExtendedCommandTag>(NDataHandler::NIGX3::E_EXTCMD_BOOTLOADER));
}

struct SFamilyGroup
{
    int iFamily;
    int iNumber;
    int iManufacturer;
    TBootloaderCommandCheck pfCheck;
};

// Tested in this order; the first group that holds the device decides whose
// access rules are asked. Family 5 is matched on the family alone.
const SFamilyGroup FAMILY_GROUPS[] = {
    {2, 1, 1, &checkBootloaderCommand<NDataHandler::NSDX002::EExtendedCommandTag>},
    {2, 2, 1, &checkBootloaderCommand<NDataHandler::NSDX003::EExtendedCommandTag>},
    {3, 1, 1, &checkBootloaderCommand<NDataHandler::NROTAVO::EExtendedCommandTag>},
    {4, 6, 1, &checkBootloaderCommand<NDataHandler::NNOXA::EExtendedCommandTag>},
    {5, ANY, ANY, &checkBootloaderCommand<NDataHandler::NSKARN::EExtendedCommandTag>},
    {1, 7, 1, &checkBootloaderCommand<NDataHandler::NIGX3::EExtendedCommandTag>},
    {1, 10, 1, &checkBootloaderCommand<NDataHandler::NIGX3::EExtendedCommandTag>},
    {1, 5, 1, &checkBootloaderCommand<NDataHandler::NIGX4::EExtendedCommandTag>},
    {1, 5, 7, &checkBootloaderCommand<NDataHandler::NIGX4::EExtendedCommandTag>},
    {1, 11, 1, &checkBootloaderCommand<NDataHandler::NIGX4::EExtendedCommandTag>},
    {1, 15, 1, &checkBootloaderCommand<NDataHandler::NIGX5::EExtendedCommandTag>},
    {1, 9, 1, &checkBootloaderCommand<NDataHandler::NIGX5::EExtendedCommandTag>},
    {1, 9, 3, &checkBootloaderCommand<NDataHandler::NIGX5::EExtendedCommandTag>},
    {1, 12, 1, &checkBootloaderCommand<NDataHandler::NIGX5::EExtendedCommandTag>},
    {1, 16, 1, &checkBootloaderCommand<NDataHandler::NIGX6::EExtendedCommandTag>},
    {1, 6, 1, &checkBootloaderCommand<NDataHandler::NIGX6::EExtendedCommandTag>},
    {1, 6, 3, &checkBootloaderCommand<NDataHandler::NIGX6::EExtendedCommandTag>},
};
} // namespace

TBootloaderCommandCheck findBootloaderCommandCheck(int a_iFamily, int a_iNumber, int a_iManufacturer)
{
    // For 5, 42, 9 the NSKARN row matches, since its other two columns are not compared. For 1, 9,
    // 2 both rows with number 9 fail on the manufacturer, so the result is null.
    for (const SFamilyGroup& roGroup : FAMILY_GROUPS)
    {
        if (roGroup.iFamily != a_iFamily || (roGroup.iNumber != ANY && roGroup.iNumber != a_iNumber) ||
            (roGroup.iManufacturer != ANY && roGroup.iManufacturer != a_iManufacturer))
        {
            continue;
        }
        return roGroup.pfCheck;
    }
    return nullptr;
}

} // namespace NDownloadHandler
