/*
 * Defines thirteen rule classes that differ in nothing but their family base. Each constructor
 * hands the dialog parent to its CAccessCtrlInfo typedef, which fetches the shared access handler
 * and rule list and starts with the cancel flag cleared. The three tag enumerations of a typedef
 * must come from one family: an overload left out would fall back to the base class and grant
 * access.
 */
#include "accessctrl/access_ctrl_info_devices.h"

namespace NAccessCtrl
{

CAccessCtrlInfoIgx3::CAccessCtrlInfoIgx3(QWidget* a_poParent)
    : TAccessCtrlInfoIgx3(a_poParent)
{
}

// Frees neither the parent widget nor the handler and list, which the object only points to.
CAccessCtrlInfoIgx3::~CAccessCtrlInfoIgx3() = default;

CAccessCtrlInfoIgx4::CAccessCtrlInfoIgx4(QWidget* a_poParent)
    : TAccessCtrlInfoIgx4(a_poParent)
{
}

CAccessCtrlInfoIgx4::~CAccessCtrlInfoIgx4() = default;

CAccessCtrlInfoIgx5::CAccessCtrlInfoIgx5(QWidget* a_poParent)
    : TAccessCtrlInfoIgx5(a_poParent)
{
}

CAccessCtrlInfoIgx5::~CAccessCtrlInfoIgx5() = default;

CAccessCtrlInfoIgx6::CAccessCtrlInfoIgx6(QWidget* a_poParent)
    : TAccessCtrlInfoIgx6(a_poParent)
{
}

CAccessCtrlInfoIgx6::~CAccessCtrlInfoIgx6() = default;

CAccessCtrlInfoSkarnDc::CAccessCtrlInfoSkarnDc(QWidget* a_poParent)
    : TAccessCtrlInfoSkarn(a_poParent)
{
}

CAccessCtrlInfoSkarnDc::~CAccessCtrlInfoSkarnDc() = default;

CAccessCtrlInfoNoxaNoxel::CAccessCtrlInfoNoxaNoxel(QWidget* a_poParent)
    : TAccessCtrlInfoNoxa(a_poParent)
{
}

CAccessCtrlInfoNoxaNoxel::~CAccessCtrlInfoNoxaNoxel() = default;

CAccessCtrlInfoRotavo300::CAccessCtrlInfoRotavo300(QWidget* a_poParent)
    : TAccessCtrlInfoRotavo(a_poParent)
{
}

CAccessCtrlInfoRotavo300::~CAccessCtrlInfoRotavo300() = default;

// Shares its base with the MultiPurpose and Throttle classes of SDX002, so the three answer a
// given tag alike.
CAccessCtrlInfoSdx002Dosra::CAccessCtrlInfoSdx002Dosra(QWidget* a_poParent)
    : TAccessCtrlInfoSdx002(a_poParent)
{
}

CAccessCtrlInfoSdx002Dosra::~CAccessCtrlInfoSdx002Dosra() = default;

// Same pattern for SDX003: its three classes share one base, and a change to that typedef reaches
// them all.
CAccessCtrlInfoSdx003Dosra::CAccessCtrlInfoSdx003Dosra(QWidget* a_poParent)
    : TAccessCtrlInfoSdx003(a_poParent)
{
}

CAccessCtrlInfoSdx003Dosra::~CAccessCtrlInfoSdx003Dosra() = default;

CAccessCtrlInfoSdx002MultiPurpose::CAccessCtrlInfoSdx002MultiPurpose(QWidget* a_poParent)
    : TAccessCtrlInfoSdx002(a_poParent)
{
}

CAccessCtrlInfoSdx002MultiPurpose::~CAccessCtrlInfoSdx002MultiPurpose() = default;

CAccessCtrlInfoSdx002Throttle::CAccessCtrlInfoSdx002Throttle(QWidget* a_poParent)
    : TAccessCtrlInfoSdx002(a_poParent)
{
}

CAccessCtrlInfoSdx002Throttle::~CAccessCtrlInfoSdx002Throttle() = default;

CAccessCtrlInfoSdx003MultiPurpose::CAccessCtrlInfoSdx003MultiPurpose(QWidget* a_poParent)
    : TAccessCtrlInfoSdx003(a_poParent)
{
}

CAccessCtrlInfoSdx003MultiPurpose::~CAccessCtrlInfoSdx003MultiPurpose() = default;

// Adds no override; a rule meant for this class alone would need its own checkAccess override
// here.
CAccessCtrlInfoSdx003Throttle::CAccessCtrlInfoSdx003Throttle(QWidget* a_poParent)
    : TAccessCtrlInfoSdx003(a_poParent)
{
}

CAccessCtrlInfoSdx003Throttle::~CAccessCtrlInfoSdx003Throttle() = default;

} // namespace NAccessCtrl
