// The bootloader command a running device gets over the serial link before
// it is detached into DFU mode, after its family's access check.
#include "downloadhandler/download_handler_dfu.h"

#include "accessctrl/access_ctrl_info_base.h"
#include "accesshandler/access_handler.h"
#include "accesshandler/access_handler_factory.h"
#include "firmware/device_variant.h"
#include "serial/data_handler.h"
#include "serial/device_tags.h"
#include "utilities/variant.h"

#include <QMessageBox>
#include <QWidget>

#include <memory>

namespace NDownloadHandler
{

namespace
{

constexpr int ANY = -1;

using TAccessCheck = bool (*)(NAccessCtrl::CAccessCtrlInfoBase*);

template <typename TExtendedCommandTag>
bool checkBootloaderCommand(NAccessCtrl::CAccessCtrlInfoBase* a_poInfo)
{
    return a_poInfo->checkAccess(static_cast<TExtendedCommandTag>(NDataHandler::NIGX3::E_EXTCMD_BOOTLOADER));
}

struct SFamilyGroup
{
    int iFamily;
    int iNumber;
    int iManufacturer;
    TAccessCheck pfCheck;
};

// Whose access rules are asked about the command, tested in this order;
// family 5 is matched on the family alone.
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

const SFamilyGroup* findGroup(const NIgxt::CDeviceID& a_roId)
{
    for (const SFamilyGroup& roGroup : FAMILY_GROUPS)
    {
        if (roGroup.iFamily != a_roId.getFamily() ||
            (roGroup.iNumber != ANY && roGroup.iNumber != a_roId.getNumber()) ||
            (roGroup.iManufacturer != ANY && roGroup.iManufacturer != a_roId.getManufacturer()))
        {
            continue;
        }
        return &roGroup;
    }
    return nullptr;
}

} // namespace

int CDownloadHandlerDfu::sendResetCommand(QWidget* a_poParent, quint32* a_pui32Tag,
                                          const NIgxt::CDeviceID& a_roDeviceId)
{
    const quint32 aui32Command[5] = {NDataHandler::NIGX3::E_EXTCMD_BOOTLOADER, 1, static_cast<quint32>(m_iResetDelay),
                                     static_cast<quint32>(m_iTimeToWaitForPexo),
                                     static_cast<quint32>(m_iTimeToWaitBeforePexo)};
    *a_pui32Tag = NDataHandler::NIGX3::E_TAG_BOOTLOADER_COMMAND;

    NAccessHandler::CAccessHandler::instance()->setDeviceId(a_roDeviceId);
    std::unique_ptr<NAccessCtrl::CAccessCtrlInfoBase> poInfo(
        NAccessHandler::CAccessHandlerFactory::instance()->createAccessCtrlInfo(a_poParent, a_roDeviceId));
    // A device of no family has no rules to ask: the device and its boot
    // program judge the command themselves.
    const SFamilyGroup* poGroup = findGroup(a_roDeviceId);
    const bool bAllowed = poGroup == nullptr || poGroup->pfCheck(poInfo.get());
    poInfo.reset();
    if (!bAllowed)
    {
        return E_RESULT_ERROR_SHOWN;
    }

    CVariant oCommand;
    oCommand.setUI32Array(aui32Command, 5);
    NDataHandler::CDataHandler* poChannel = NDataHandler::CDataHandler::instance();
    // Only settles the channel; the device's answer does not matter here.
    (void)poChannel->checkStatus();
    if (!poChannel->sendWriteFrame(static_cast<quint16>(*a_pui32Tag), oCommand))
    {
        QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"),
                              CDownloadHandlerIf::tr("Error sending command %1.").arg(aui32Command[0]),
                              QMessageBox::Ok);
        return E_RESULT_ERROR_SHOWN;
    }
    return E_RESULT_OK;
}

} // namespace NDownloadHandler
