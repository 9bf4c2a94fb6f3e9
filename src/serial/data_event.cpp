/*
 * Passes each call straight to the wrapped platform event, which alone holds the signalled state.
 */
#include "serial/data_event.h"

namespace NDataHandler
{

void CEvent::set()
{
    m_oEvent.set();
}

void CEvent::reset()
{
    m_oEvent.reset();
}

bool CEvent::wait(quint32 a_ui32Milliseconds)
{
    return m_oEvent.wait(a_ui32Milliseconds);
}

} // namespace NDataHandler
