/*
 * Binds the two key dialogs to nine device families, with one request class and one authorization
 * class for each. A constructor does no more than forward the parent and the device and add the
 * serial-number tag from its family's namespace; the behaviour stays in the two base classes. A
 * further family takes a tag namespace and one such pair.
 */
#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_FAMILY_KEY_DIALOGS_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_FAMILY_KEY_DIALOGS_H

#include "accessctrl/access_ctrl_auth_key.h"
#include "accessctrl/access_ctrl_request_key.h"
#include "serial/device_tags.h"

namespace NAccessCtrl
{

// The key dialogs of each device family. They differ only in the
// serial-number tag they pass on; its number is the same in every family.

class CAccessCtrlRequestKeyIgx3 : public CAccessCtrlRequestKey
{
public:
    // The caller picks the family by picking the class and so never handles the tag itself. The
    // device is forwarded by reference; no copy is made here.
    CAccessCtrlRequestKeyIgx3(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlRequestKey(a_poParent, a_roDevice, NDataHandler::NIGX3::E_TAG_SERIAL_NUMBER)
    {
    }
};

// The class has no Q_OBJECT because it adds no signals or slots. It uses the meta-object of
// CAccessCtrlAuthKey, so className() and the tr() context are those of the base class.
class CAccessCtrlAuthKeyIgx3 : public CAccessCtrlAuthKey
{
public:
    CAccessCtrlAuthKeyIgx3(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlAuthKey(a_poParent, a_roDevice, NDataHandler::NIGX3::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlRequestKeyIgx4 : public CAccessCtrlRequestKey
{
public:
    CAccessCtrlRequestKeyIgx4(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlRequestKey(a_poParent, a_roDevice, NDataHandler::NIGX4::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlAuthKeyIgx4 : public CAccessCtrlAuthKey
{
public:
    // The tag is needed only to satisfy the base constructor: the authorization dialog does not
    // read the serial number.
    CAccessCtrlAuthKeyIgx4(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlAuthKey(a_poParent, a_roDevice, NDataHandler::NIGX4::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlRequestKeyIgx5 : public CAccessCtrlRequestKey
{
public:
    CAccessCtrlRequestKeyIgx5(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlRequestKey(a_poParent, a_roDevice, NDataHandler::NIGX5::E_TAG_SERIAL_NUMBER)
    {
    }
};

// OK runs CAccessCtrlAuthKey::onButtonBoxAccepted, as in the other authorization classes, so a
// change there reaches every family.
class CAccessCtrlAuthKeyIgx5 : public CAccessCtrlAuthKey
{
public:
    CAccessCtrlAuthKeyIgx5(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlAuthKey(a_poParent, a_roDevice, NDataHandler::NIGX5::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlRequestKeyIgx6 : public CAccessCtrlRequestKey
{
public:
    CAccessCtrlRequestKeyIgx6(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlRequestKey(a_poParent, a_roDevice, NDataHandler::NIGX6::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlAuthKeyIgx6 : public CAccessCtrlAuthKey
{
public:
    // Defined inside the class and therefore inline, which lets several source files include this
    // header without duplicate definitions.
    CAccessCtrlAuthKeyIgx6(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlAuthKey(a_poParent, a_roDevice, NDataHandler::NIGX6::E_TAG_SERIAL_NUMBER)
    {
    }
};

// As the tag number is equal in all families, a tag taken from the wrong namespace would compile
// and act the same. Class name and namespace have to be matched by eye.
class CAccessCtrlRequestKeyNoxa : public CAccessCtrlRequestKey
{
public:
    CAccessCtrlRequestKeyNoxa(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlRequestKey(a_poParent, a_roDevice, NDataHandler::NNOXA::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlAuthKeyNoxa : public CAccessCtrlAuthKey
{
public:
    CAccessCtrlAuthKeyNoxa(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlAuthKey(a_poParent, a_roDevice, NDataHandler::NNOXA::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlRequestKeySkarn : public CAccessCtrlRequestKey
{
public:
    CAccessCtrlRequestKeySkarn(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlRequestKey(a_poParent, a_roDevice, NDataHandler::NSKARN::E_TAG_SERIAL_NUMBER)
    {
    }
};

// Adds no fields or overrides, so it can be used wherever a CAccessCtrlAuthKey is expected.
class CAccessCtrlAuthKeySkarn : public CAccessCtrlAuthKey
{
public:
    CAccessCtrlAuthKeySkarn(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlAuthKey(a_poParent, a_roDevice, NDataHandler::NSKARN::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlRequestKeySdx002 : public CAccessCtrlRequestKey
{
public:
    CAccessCtrlRequestKeySdx002(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlRequestKey(a_poParent, a_roDevice, NDataHandler::NSDX002::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlAuthKeySdx002 : public CAccessCtrlAuthKey
{
public:
    CAccessCtrlAuthKeySdx002(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlAuthKey(a_poParent, a_roDevice, NDataHandler::NSDX002::E_TAG_SERIAL_NUMBER)
    {
    }
};

// Differs from the SDX002 pair by one digit in the class name and one in the namespace; change
// both when copying.
class CAccessCtrlRequestKeySdx003 : public CAccessCtrlRequestKey
{
public:
    CAccessCtrlRequestKeySdx003(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlRequestKey(a_poParent, a_roDevice, NDataHandler::NSDX003::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlAuthKeySdx003 : public CAccessCtrlAuthKey
{
public:
    CAccessCtrlAuthKeySdx003(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlAuthKey(a_poParent, a_roDevice, NDataHandler::NSDX003::E_TAG_SERIAL_NUMBER)
    {
    }
};

class CAccessCtrlRequestKeyRotavo : public CAccessCtrlRequestKey
{
public:
    CAccessCtrlRequestKeyRotavo(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlRequestKey(a_poParent, a_roDevice, NDataHandler::NROTAVO::E_TAG_SERIAL_NUMBER)
    {
    }
};

// A family whose authorization needs different steps would override onButtonBoxAccepted, since
// sendKey is private to the base class.
class CAccessCtrlAuthKeyRotavo : public CAccessCtrlAuthKey
{
public:
    CAccessCtrlAuthKeyRotavo(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice)
        : CAccessCtrlAuthKey(a_poParent, a_roDevice, NDataHandler::NROTAVO::E_TAG_SERIAL_NUMBER)
    {
    }
};

} // namespace NAccessCtrl

#endif
