#ifndef QFT_ACCESSHANDLER_ACCESS_HANDLER_FACTORY_H
#define QFT_ACCESSHANDLER_ACCESS_HANDLER_FACTORY_H

#include "firmware/device_constants.h"
#include "firmware/device_variant.h"

class QWidget;

namespace NAccessCtrl
{
class CAccessCtrlInfoBase;
class CAccessCtrlMenu;
}

namespace NAccessHandler
{

class CAccessHandlerIgxtBridge;

// Maps a device-variant identity to the objects of its family: the command
// bridge and the access-rule object. The family is recognised from family,
// number and manufacturer after alias resolution; the extended device
// identity matters only for the rule objects bound to one exact variant.
// Stateless; GUI thread only. Every call makes a new object that the caller
// owns and deletes.
class CAccessHandlerFactory
{
public:
    static CAccessHandlerFactory* instance();

    virtual ~CAccessHandlerFactory() = default;

    // The family's bridge, or null for a device of no family with PIN access
    // control (IGX8, IGX1, unknown triples).
    CAccessHandlerIgxtBridge* createBridge(const NIgxt::CDeviceID& a_roDevice) const;
    // Never null: the family's rule object, else the permissive
    // CAccessCtrlInfoBase. a_poParent becomes the parent widget of the
    // messages and dialogs the object shows, not its QObject parent.
    NAccessCtrl::CAccessCtrlInfoBase* createAccessCtrlInfo(QWidget* a_poParent,
                                                           const NIgxt::CDeviceID& a_roDevice) const;
    // The family access-control menu of the device's identity, chosen as the
    // bridge is (alias resolved, family, number and manufacturer), or null
    // for a device of no family. The menu has an empty title (the host sets
    // its own) and a_poParent as its parent widget, none when null; the
    // caller owns it. a_roDevice is not owned and must outlive the menu.
    NAccessCtrl::CAccessCtrlMenu* createAccessCtrlMenu(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice) const;

private:
    CAccessHandlerFactory() = default;
};

} // namespace NAccessHandler

#endif
