/*
 * Manages the table state shared by table-driven checksums, which starts empty on construction and
 * on copying.
 */
#include "utilities/crc.h"

#include <cstring>

namespace NCRC
{

CCRC::CCRC()
    : m_bTableBuilt(false)
{
    std::memset(m_aui32Table, 0, sizeof(m_aui32Table));
}

CCRC::CCRC(const CCRC&)
    : CCRC()
{
}

CCRC& CCRC::operator=(const CCRC& a_roOther)
{
    // Self-assignment keeps a built table.
    if (this != &a_roOther)
    {
        std::memset(m_aui32Table, 0, sizeof(m_aui32Table));
        m_bTableBuilt = false;
    }
    return *this;
}

} // namespace NCRC
