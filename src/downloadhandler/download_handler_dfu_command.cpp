// The bootloader command a running device gets over the serial link before
// it is detached into DFU mode, after its family's access check.
#include "downloadhandler/download_handler_dfu.h"

#include "downloadhandler/bootloader_command_access.h"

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
    const TBootloaderCommandCheck pfCheck =
        findBootloaderCommandCheck(a_roDeviceId.getFamily(), a_roDeviceId.getNumber(), a_roDeviceId.getManufacturer());
    const bool bAllowed = pfCheck == nullptr || pfCheck(poInfo.get());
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
