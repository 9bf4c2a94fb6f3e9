/*
 * Waits with a single poll() on events and serial ports. Items are kept as pointers in the order
 * they were added, and an item's position serves as its index, its rank when several are
 * signalled, and its slot in the poll array. wait() goes round again after signals, early wake-ups
 * and events that were reset meanwhile, against one deadline fixed at the start.
 */
#include "platform/wait_set.h"

#include "platform/clock.h"
#include "platform/serial_port.h"

#include <cerrno>
#include <climits>
#include <poll.h>

namespace NPlatform
{

// The index stays valid for the life of the set, as items are only appended and never removed.
std::size_t CWaitSet::addEvent(const CEvent& a_roEvent)
{
    m_oItems.push_back(SItem {&a_roEvent, nullptr, true});
    return m_oItems.size() - 1;
}

std::size_t CWaitSet::addReadable(const CSerialPort& a_roPort)
{
    m_oItems.push_back(SItem {nullptr, &a_roPort, true});
    return m_oItems.size() - 1;
}

// An index outside the set is ignored.
void CWaitSet::setEnabled(std::size_t a_uIndex, bool a_bEnabled)
{
    if (a_uIndex < m_oItems.size())
        m_oItems[a_uIndex].m_bEnabled = a_bEnabled;
}

int CWaitSet::wait(std::uint32_t a_ui32TimeoutMs) const
{
    const bool bNoLimit = (a_ui32TimeoutMs == WAIT_NO_LIMIT);
    const std::uint64_t ui64Deadline = tickMs() + (bNoLimit ? 0u : a_ui32TimeoutMs);

    std::vector<pollfd> oPollSet(m_oItems.size());
    for (;;)
    {
        // Descriptors are fetched anew in each round, so a port that was closed or reopened since
        // the last one is seen with its present handle.
        for (std::size_t u = 0; u < m_oItems.size(); ++u)
        {
            const SItem& roItem = m_oItems[u];
            int iHandle = -1;
            if (roItem.m_bEnabled)
                iHandle = roItem.m_poEvent != nullptr ? roItem.m_poEvent->waitHandle()
                                                      : roItem.m_poPort->waitHandle();
            // poll() skips negative descriptors: disabled or closed items.
            oPollSet[u].fd = iHandle;
            oPollSet[u].events = POLLIN;
            oPollSet[u].revents = 0;
        }

        int iTimeout = -1;
        if (!bNoLimit)
        {
            const std::uint64_t ui64Now = tickMs();
            const std::uint64_t ui64Left = ui64Now >= ui64Deadline ? 0 : ui64Deadline - ui64Now;
            // poll() takes an int; a longer wait is split, since a poll() that ends before the
            // deadline starts another round.
            iTimeout = ui64Left > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(ui64Left);
        }

        const int iReady = ::poll(oPollSet.data(), static_cast<nfds_t>(oPollSet.size()), iTimeout);
        if (iReady < 0)
        {
            if (errno == EINTR)
                continue;
            return E_RESULT_FAILED;
        }
        if (iReady == 0)
        {
            if (bNoLimit || tickMs() < ui64Deadline)
                continue; // woke early (coarse clock rounding)
            return E_RESULT_TIMEOUT;
        }

        // The lowest index wins: with item 0 disabled and items 1 and 2 both signalled, 1 is
        // returned, and 2 is found by a later call if it is still signalled.
        for (std::size_t u = 0; u < m_oItems.size(); ++u)
        {
            if (oPollSet[u].revents == 0)
                continue;
            const SItem& roItem = m_oItems[u];
            // An event reset between poll() and here is no longer signalled.
            if (roItem.m_poEvent != nullptr && !roItem.m_poEvent->isSet())
                continue;
            return static_cast<int>(u);
        }
        // Everything that woke us was reset meanwhile: wait for the rest.
        if (!bNoLimit && tickMs() >= ui64Deadline)
            return E_RESULT_TIMEOUT;
    }
}

} // namespace NPlatform
