#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_FAMILY_MENUS_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_FAMILY_MENUS_H

#include "accessctrl/access_ctrl_family_key_dialogs.h"
#include "accessctrl/access_ctrl_info_base.h"
#include "accessctrl/access_ctrl_menu.h"
#include "accesshandler/access_handler_factory.h"
#include "serial/device_tags.h"

namespace NAccessCtrl
{

// The access-control menu of one device family: reset all PINs and disable
// access control are checked through the family's rules first, and the key
// entries open the family's key dialogs.
//
// The check goes through whatever rule object the factory makes for the
// device's identity; one of another family, or the permissive base object,
// grants it without asking the device. The dialog then still asks for the
// Master PIN, and the device judges it.
template <typename TTag, typename TRequestKeyDialog, typename TAuthKeyDialog>
class CAccessCtrlMenuFamily : public CAccessCtrlMenu
{
public:
    CAccessCtrlMenuFamily(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlMenu(a_roTitle, a_roDevice)
    {
    }

protected:
    void onActionResetAllPins() override
    {
        if (checkAccess(TTag::E_TAG_RESET_ALL_PINS))
            runResetAllPins();
    }

    void onActionDisableAccessControl() override
    {
        if (checkAccess(TTag::E_TAG_DISABLE_ACCESS_CONTROL))
            runDisableAccessControl();
    }

    void onActionRequestKey() override
    {
        TRequestKeyDialog oDialog(parentWidget(), m_roDevice);
        oDialog.exec();
    }

    void onActionAuthKey() override
    {
        TAuthKeyDialog oDialog(parentWidget(), m_roDevice);
        oDialog.exec();
    }

private:
    // The rule object may run its login loop; it is gone again before the
    // caller opens the guarded dialog.
    bool checkAccess(TTag a_eTag)
    {
        const NIgxt::CDeviceID& roDeviceId = m_roDevice.getDeviceID();
        CAccessCtrlInfoBase* poInfo =
            NAccessHandler::CAccessHandlerFactory::instance()->createAccessCtrlInfo(parentWidget(), roDeviceId);
        if (poInfo == nullptr)
            return false;
        const bool bGranted = poInfo->checkAccess(a_eTag);
        delete poInfo;
        return bGranted;
    }
};

class CAccessCtrlMenuIgx3
    : public CAccessCtrlMenuFamily<NDataHandler::NIGX3::ETag, CAccessCtrlRequestKeyIgx3, CAccessCtrlAuthKeyIgx3>
{
    Q_OBJECT

public:
    CAccessCtrlMenuIgx3(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
};

class CAccessCtrlMenuIgx4
    : public CAccessCtrlMenuFamily<NDataHandler::NIGX4::ETag, CAccessCtrlRequestKeyIgx4, CAccessCtrlAuthKeyIgx4>
{
    Q_OBJECT

public:
    CAccessCtrlMenuIgx4(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
};

class CAccessCtrlMenuIgx5
    : public CAccessCtrlMenuFamily<NDataHandler::NIGX5::ETag, CAccessCtrlRequestKeyIgx5, CAccessCtrlAuthKeyIgx5>
{
    Q_OBJECT

public:
    CAccessCtrlMenuIgx5(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
};

class CAccessCtrlMenuIgx6
    : public CAccessCtrlMenuFamily<NDataHandler::NIGX6::ETag, CAccessCtrlRequestKeyIgx6, CAccessCtrlAuthKeyIgx6>
{
    Q_OBJECT

public:
    CAccessCtrlMenuIgx6(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
};

class CAccessCtrlMenuNoxa
    : public CAccessCtrlMenuFamily<NDataHandler::NNOXA::ETag, CAccessCtrlRequestKeyNoxa, CAccessCtrlAuthKeyNoxa>
{
    Q_OBJECT

public:
    CAccessCtrlMenuNoxa(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
};

class CAccessCtrlMenuSkarn
    : public CAccessCtrlMenuFamily<NDataHandler::NSKARN::ETag, CAccessCtrlRequestKeySkarn, CAccessCtrlAuthKeySkarn>
{
    Q_OBJECT

public:
    CAccessCtrlMenuSkarn(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
};

class CAccessCtrlMenuSdx002
    : public CAccessCtrlMenuFamily<NDataHandler::NSDX002::ETag, CAccessCtrlRequestKeySdx002, CAccessCtrlAuthKeySdx002>
{
    Q_OBJECT

public:
    CAccessCtrlMenuSdx002(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
};

class CAccessCtrlMenuSdx003
    : public CAccessCtrlMenuFamily<NDataHandler::NSDX003::ETag, CAccessCtrlRequestKeySdx003, CAccessCtrlAuthKeySdx003>
{
    Q_OBJECT

public:
    CAccessCtrlMenuSdx003(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
};

class CAccessCtrlMenuRotavo
    : public CAccessCtrlMenuFamily<NDataHandler::NROTAVO::ETag, CAccessCtrlRequestKeyRotavo, CAccessCtrlAuthKeyRotavo>
{
    Q_OBJECT

public:
    CAccessCtrlMenuRotavo(const QString& a_roTitle, NIgxt::CDeviceConstants& a_roDevice);
};

} // namespace NAccessCtrl

#endif
