#ifndef QFT_USB_INTERFACES_USB_INTERFACE_FAB_H
#define QFT_USB_INTERFACES_USB_INTERFACE_FAB_H

#include "usb/interfaces/usb_interface_class_key.h"
#include "usb/interfaces/usb_interface_if.h"

#include <QSharedPointer>

#include <map>

namespace qx_usb
{
namespace interfaces
{

// What a back end hands its factories to build one interface; each factory
// tests the concrete type at run time.
class UsbInterfaceFabInitDataIf
{
public:
    virtual ~UsbInterfaceFabInitDataIf() = default;
};

// Makes the interface objects of one interface class and subclass.
class UsbInterfaceIfFab
{
public:
    explicit UsbInterfaceIfFab(const UsbInterfaceClassKey& a_key) : key(a_key)
    {
    }
    UsbInterfaceIfFab(const UsbInterfaceIfFab&) = delete;
    UsbInterfaceIfFab& operator=(const UsbInterfaceIfFab&) = delete;

    // Empty when nothing was made (for example init data of another type).
    virtual QSharedPointer<UsbInterfaceIf> create(UsbInterfaceFabInitDataIf* a_initData) = 0;
    virtual ~UsbInterfaceIfFab() = default;

    bool operator<(const UsbInterfaceIfFab& a_other) const
    {
        return key < a_other.key;
    }
    bool operator==(const UsbInterfaceIfFab& a_other) const
    {
        return key == a_other.key;
    }

    const UsbInterfaceClassKey key;
};

// The factories of one scan, at most one per class key, and the factory for
// every other interface.
class UsbInterfaceFabSet
{
public:
    explicit UsbInterfaceFabSet(const QSharedPointer<UsbInterfaceIfFab>& a_defaultFab);
    UsbInterfaceFabSet(const UsbInterfaceFabSet&) = delete;
    UsbInterfaceFabSet& operator=(const UsbInterfaceFabSet&) = delete;
    ~UsbInterfaceFabSet();

    // Keeps the factory already held for an equal key. An empty pointer is
    // not added.
    UsbInterfaceFabSet& add(const QSharedPointer<UsbInterfaceIfFab>& a_fab);
    // The factory whose key equals the probe's, else the default factory.
    // The probe only lends its key.
    const QSharedPointer<UsbInterfaceIfFab>& find(const QSharedPointer<UsbInterfaceIfFab>& a_probe) const;

private:
    QSharedPointer<UsbInterfaceIfFab> m_defaultFab;
    std::map<UsbInterfaceClassKey, QSharedPointer<UsbInterfaceIfFab>> m_fabs;
};

} // namespace interfaces
} // namespace qx_usb

#endif
