#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_INFO_BASE_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_INFO_BASE_H

#include "serial/device_tags.h"

#include <QObject>

class QWidget;

namespace NAccessCtrl
{

// An access-rule object: asked before a guarded operation whether it may
// run. Made by NAccessHandler::CAccessHandlerFactory for the connected
// device, owned and deleted by its caller right after the check; it must
// outlive the check, which may run nested event loops.
//
// This base class stands for devices without access control: every check
// returns true without asking the device. The family classes override the
// checks of their own family; asked through another family's overload they
// answer true without asking the device too. A caller uses the overload of
// the device's family.
//
// a_poParent is the parent widget of the messages and dialogs the object
// shows; it is not the object's QObject parent. GUI thread only.
class CAccessCtrlInfoBase : public QObject
{
    Q_OBJECT
public:
    explicit CAccessCtrlInfoBase(QWidget* a_poParent);
    ~CAccessCtrlInfoBase() override;

    // True: the operation may proceed.
    virtual bool checkAccess(NDataHandler::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX8::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX8::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX8::EExtendedCommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NSDX002::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NSDX002::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NSDX002::EExtendedCommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NSDX003::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NSDX003::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NSDX003::EExtendedCommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NROTAVO::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NROTAVO::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NROTAVO::EExtendedCommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NNOXA::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NNOXA::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NNOXA::EExtendedCommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NSKARN::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NSKARN::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NSKARN::EExtendedCommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX3::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX3::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX3::EExtendedCommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX4::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX4::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX4::EExtendedCommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX5::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX5::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX5::EExtendedCommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX6::ETag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX6::ECommandTag a_eTag);
    virtual bool checkAccess(NDataHandler::NIGX6::EExtendedCommandTag a_eTag);
    // Master required.
    virtual bool checkAccess();

public slots:
    // The user cancelled a login dialog of this object.
    virtual void onLoginCancelled();

protected:
    QWidget* parentWidget() const { return m_poParentWidget; }

private:
    QWidget* m_poParentWidget;
};

} // namespace NAccessCtrl

#endif
