#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_INFO_DEVICES_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_INFO_DEVICES_H

#include "accessctrl/access_ctrl_info.h"

namespace NAccessCtrl
{

// The access-rule classes of the device variants: each one a family's
// rules and nothing more. The factory chooses the class from the variant.

typedef CAccessCtrlInfo<NDataHandler::NIGX3::ETag, NDataHandler::NIGX3::ECommandTag,
                        NDataHandler::NIGX3::EExtendedCommandTag>
    TAccessCtrlInfoIgx3;
typedef CAccessCtrlInfo<NDataHandler::NIGX4::ETag, NDataHandler::NIGX4::ECommandTag,
                        NDataHandler::NIGX4::EExtendedCommandTag>
    TAccessCtrlInfoIgx4;
typedef CAccessCtrlInfo<NDataHandler::NIGX5::ETag, NDataHandler::NIGX5::ECommandTag,
                        NDataHandler::NIGX5::EExtendedCommandTag>
    TAccessCtrlInfoIgx5;
typedef CAccessCtrlInfo<NDataHandler::NIGX6::ETag, NDataHandler::NIGX6::ECommandTag,
                        NDataHandler::NIGX6::EExtendedCommandTag>
    TAccessCtrlInfoIgx6;
typedef CAccessCtrlInfo<NDataHandler::NSKARN::ETag, NDataHandler::NSKARN::ECommandTag,
                        NDataHandler::NSKARN::EExtendedCommandTag>
    TAccessCtrlInfoSkarn;
typedef CAccessCtrlInfo<NDataHandler::NNOXA::ETag, NDataHandler::NNOXA::ECommandTag,
                        NDataHandler::NNOXA::EExtendedCommandTag>
    TAccessCtrlInfoNoxa;
typedef CAccessCtrlInfo<NDataHandler::NROTAVO::ETag, NDataHandler::NROTAVO::ECommandTag,
                        NDataHandler::NROTAVO::EExtendedCommandTag>
    TAccessCtrlInfoRotavo;
typedef CAccessCtrlInfo<NDataHandler::NSDX002::ETag, NDataHandler::NSDX002::ECommandTag,
                        NDataHandler::NSDX002::EExtendedCommandTag>
    TAccessCtrlInfoSdx002;
typedef CAccessCtrlInfo<NDataHandler::NSDX003::ETag, NDataHandler::NSDX003::ECommandTag,
                        NDataHandler::NSDX003::EExtendedCommandTag>
    TAccessCtrlInfoSdx003;

// For IGX3 and IGX3+.
class CAccessCtrlInfoIgx3 : public TAccessCtrlInfoIgx3
{
public:
    explicit CAccessCtrlInfoIgx3(QWidget* a_poParent);
    ~CAccessCtrlInfoIgx3() override;
};

// For IGX4, IGX4 Ventria and IGX4+.
class CAccessCtrlInfoIgx4 : public TAccessCtrlInfoIgx4
{
public:
    explicit CAccessCtrlInfoIgx4(QWidget* a_poParent);
    ~CAccessCtrlInfoIgx4() override;
};

// For IGX5-SE, IGX5, IGX5 KESTA and IGX5+.
class CAccessCtrlInfoIgx5 : public TAccessCtrlInfoIgx5
{
public:
    explicit CAccessCtrlInfoIgx5(QWidget* a_poParent);
    ~CAccessCtrlInfoIgx5() override;
};

// For IGX6-MS, IGX6 and IGX6 KESTA.
class CAccessCtrlInfoIgx6 : public TAccessCtrlInfoIgx6
{
public:
    explicit CAccessCtrlInfoIgx6(QWidget* a_poParent);
    ~CAccessCtrlInfoIgx6() override;
};

// For SKARN-DC ESP and SKARN-DC COP.
class CAccessCtrlInfoSkarnDc : public TAccessCtrlInfoSkarn
{
public:
    explicit CAccessCtrlInfoSkarnDc(QWidget* a_poParent);
    ~CAccessCtrlInfoSkarnDc() override;
};

// For the Noxel.
class CAccessCtrlInfoNoxaNoxel : public TAccessCtrlInfoNoxa
{
public:
    explicit CAccessCtrlInfoNoxaNoxel(QWidget* a_poParent);
    ~CAccessCtrlInfoNoxaNoxel() override;
};

// For the Rotavo300.
class CAccessCtrlInfoRotavo300 : public TAccessCtrlInfoRotavo
{
public:
    explicit CAccessCtrlInfoRotavo300(QWidget* a_poParent);
    ~CAccessCtrlInfoRotavo300() override;
};

// For the Trelin.
class CAccessCtrlInfoSdx002Dosra : public TAccessCtrlInfoSdx002
{
public:
    explicit CAccessCtrlInfoSdx002Dosra(QWidget* a_poParent);
    ~CAccessCtrlInfoSdx002Dosra() override;
};

// For the Trelin3.
class CAccessCtrlInfoSdx003Dosra : public TAccessCtrlInfoSdx003
{
public:
    explicit CAccessCtrlInfoSdx003Dosra(QWidget* a_poParent);
    ~CAccessCtrlInfoSdx003Dosra() override;
};

// Rules of SDX002; no variant gets it from the factory.
class CAccessCtrlInfoSdx002MultiPurpose : public TAccessCtrlInfoSdx002
{
public:
    explicit CAccessCtrlInfoSdx002MultiPurpose(QWidget* a_poParent);
    ~CAccessCtrlInfoSdx002MultiPurpose() override;
};

// Rules of SDX002; no variant gets it from the factory.
class CAccessCtrlInfoSdx002Throttle : public TAccessCtrlInfoSdx002
{
public:
    explicit CAccessCtrlInfoSdx002Throttle(QWidget* a_poParent);
    ~CAccessCtrlInfoSdx002Throttle() override;
};

// Rules of SDX003; no variant gets it from the factory.
class CAccessCtrlInfoSdx003MultiPurpose : public TAccessCtrlInfoSdx003
{
public:
    explicit CAccessCtrlInfoSdx003MultiPurpose(QWidget* a_poParent);
    ~CAccessCtrlInfoSdx003MultiPurpose() override;
};

// Rules of SDX003; no variant gets it from the factory.
class CAccessCtrlInfoSdx003Throttle : public TAccessCtrlInfoSdx003
{
public:
    explicit CAccessCtrlInfoSdx003Throttle(QWidget* a_poParent);
    ~CAccessCtrlInfoSdx003Throttle() override;
};

} // namespace NAccessCtrl

#endif
