/*
 * Holds interface factories by class key and picks one for an interface, with the default covering
 * keys that have no entry.
 */
#include "usb/interfaces/usb_interface_fab.h"

namespace qx_usb
{
namespace interfaces
{

UsbInterfaceFabSet::UsbInterfaceFabSet(const QSharedPointer<UsbInterfaceIfFab>& a_defaultFab)
    : m_defaultFab(a_defaultFab)
{
}

UsbInterfaceFabSet::~UsbInterfaceFabSet()
{
    m_defaultFab.reset();
    m_fabs.clear();
}

UsbInterfaceFabSet& UsbInterfaceFabSet::add(const QSharedPointer<UsbInterfaceIfFab>& a_fab)
{
    if (!a_fab.isNull())
    {
        // emplace leaves an existing entry alone, so the first factory added for a key wins.
        m_fabs.emplace(a_fab->key, a_fab);
    }
    return *this;
}

const QSharedPointer<UsbInterfaceIfFab>& UsbInterfaceFabSet::find(const QSharedPointer<UsbInterfaceIfFab>& a_probe) const
{
    if (!a_probe.isNull())
    {
        const auto found = m_fabs.find(a_probe->key);
        if (found != m_fabs.end())
        {
            return found->second;
        }
    }
    // Also the answer to an empty probe. The reference points into the set and must not outlive
    // it.
    return m_defaultFab;
}

} // namespace interfaces
} // namespace qx_usb
