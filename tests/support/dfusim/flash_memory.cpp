/*
 * Models NOR flash as a list of regions, each a layout plus a byte vector that starts out as 0xFF.
 * Range calls first ask contains(), which rests on available(), and then look up the region of
 * each byte through find(). Because the whole range is checked before the first byte is touched, a
 * failed call changes nothing, and the later lookups need no null test.
 */
#include "dfusim/flash_memory.h"

#include <algorithm>

namespace NDfuSim
{

CFlashMemory::CFlashMemory(const std::vector<CFlashRegion>& a_oRegions)
{
    for (const CFlashRegion& oLayout : a_oRegions)
    {
        CRegion oRegion;
        oRegion.m_oLayout = oLayout;
        // The cast widens the product before multiplying; two 16-bit counts would otherwise be
        // multiplied as int and could overflow. 448 sectors of 1024 bytes give 458752 bytes.
        oRegion.m_oBytes.assign(static_cast<std::size_t>(oLayout.m_ui16SectorCount) * oLayout.m_ui16SectorSize, 0xFF);
        m_oRegions.push_back(std::move(oRegion));
    }
}

const CFlashMemory::CRegion* CFlashMemory::find(std::uint32_t a_ui32Address) const
{
    for (const CRegion& oRegion : m_oRegions)
    {
        // The end is exclusive and 64 bits wide, so a region reaching the top of the address space
        // does not wrap to 0. Where regions overlap, the first in the list wins.
        if (a_ui32Address >= oRegion.m_oLayout.m_ui32Address && a_ui32Address < oRegion.end())
        {
            return &oRegion;
        }
    }
    return nullptr;
}

CFlashMemory::CRegion* CFlashMemory::find(std::uint32_t a_ui32Address)
{
    return const_cast<CRegion*>(static_cast<const CFlashMemory*>(this)->find(a_ui32Address));
}

// Hops from region to region until the range ends or a gap comes, so adjoining regions count as
// one. With a single region from 0x00030000 to 0x000A0000, 32 bytes asked for at 0x0009FFF0 give
// 16.
std::uint32_t CFlashMemory::available(std::uint32_t a_ui32Address, std::uint32_t a_ui32Length) const
{
    std::uint64_t ui64Address = a_ui32Address;
    const std::uint64_t ui64End = static_cast<std::uint64_t>(a_ui32Address) + a_ui32Length;
    // The upper bound keeps the cast below from wrapping an address past 0xFFFFFFFF round to 0.
    while (ui64Address < ui64End && ui64Address <= 0xFFFFFFFFu)
    {
        const CRegion* poRegion = find(static_cast<std::uint32_t>(ui64Address));
        if (poRegion == nullptr)
        {
            break;
        }
        ui64Address = std::min(ui64End, poRegion->end());
    }
    return static_cast<std::uint32_t>(ui64Address - a_ui32Address);
}

bool CFlashMemory::contains(std::uint32_t a_ui32Address, std::uint32_t a_ui32Length) const
{
    // A length of 0 passes at any address, so empty reads and writes succeed even outside the
    // regions.
    return available(a_ui32Address, a_ui32Length) == a_ui32Length;
}

bool CFlashMemory::read(std::uint32_t a_ui32Address, std::uint8_t* a_pui8Data, std::uint32_t a_ui32Length) const
{
    if (!contains(a_ui32Address, a_ui32Length))
    {
        return false;
    }
    for (std::uint32_t ui32Index = 0; ui32Index < a_ui32Length; ++ui32Index)
    {
        const std::uint32_t ui32Address = a_ui32Address + ui32Index;
        // Looked up anew for each byte, since a range may run on into an adjoining region.
        const CRegion* poRegion = find(ui32Address);
        a_pui8Data[ui32Index] = poRegion->m_oBytes[ui32Address - poRegion->m_oLayout.m_ui32Address];
    }
    return true;
}

std::vector<std::uint8_t> CFlashMemory::bytes(std::uint32_t a_ui32Address, std::uint32_t a_ui32Length) const
{
    std::vector<std::uint8_t> oBytes(available(a_ui32Address, a_ui32Length));
    if (!oBytes.empty())
    {
        read(a_ui32Address, oBytes.data(), static_cast<std::uint32_t>(oBytes.size()));
    }
    return oBytes;
}

CFlashMemory::EWriteResult CFlashMemory::program(std::uint32_t a_ui32Address, const std::uint8_t* a_pui8Data,
                                                 std::uint32_t a_ui32Length)
{
    if (!contains(a_ui32Address, a_ui32Length))
    {
        return E_WRITE_NO_MEMORY;
    }
    EWriteResult eResult = E_WRITE_OK;
    for (std::uint32_t ui32Index = 0; ui32Index < a_ui32Length; ++ui32Index)
    {
        const std::uint32_t ui32Address = a_ui32Address + ui32Index;
        CRegion* poRegion = find(ui32Address);
        std::uint8_t& rui8Byte = poRegion->m_oBytes[ui32Address - poRegion->m_oLayout.m_ui32Address];
        // Writing 0x0F over 0xF0 leaves 0x00 and reports E_WRITE_NOT_ERASED, while the remaining
        // bytes are still programmed. Writing 0x0F over 0x1F only clears a bit and passes,
        // although the byte was not erased.
        rui8Byte = static_cast<std::uint8_t>(rui8Byte & a_pui8Data[ui32Index]);
        if (rui8Byte != a_pui8Data[ui32Index])
        {
            eResult = E_WRITE_NOT_ERASED;
        }
    }
    return eResult;
}

bool CFlashMemory::fill(std::uint32_t a_ui32Address, const std::uint8_t* a_pui8Data, std::uint32_t a_ui32Length)
{
    if (!contains(a_ui32Address, a_ui32Length))
    {
        return false;
    }
    for (std::uint32_t ui32Index = 0; ui32Index < a_ui32Length; ++ui32Index)
    {
        const std::uint32_t ui32Address = a_ui32Address + ui32Index;
        CRegion* poRegion = find(ui32Address);
        poRegion->m_oBytes[ui32Address - poRegion->m_oLayout.m_ui32Address] = a_pui8Data[ui32Index];
    }
    return true;
}

void CFlashMemory::eraseAll()
{
    for (CRegion& oRegion : m_oRegions)
    {
        std::fill(oRegion.m_oBytes.begin(), oRegion.m_oBytes.end(), 0xFF);
    }
    // One mass erase counts once, however many regions it covers.
    ++m_ui32EraseCount;
}

bool CFlashMemory::eraseSector(std::uint32_t a_ui32Address)
{
    CRegion* poRegion = find(a_ui32Address);
    if (poRegion == nullptr || poRegion->m_oLayout.m_ui16SectorSize == 0)
    {
        return false;
    }
    // Rounds down to the sector's start: 0x00030401 in a region at 0x00030000 with 1024-byte
    // sectors is offset 1025, so sector 1, bytes 1024 to 2047.
    const std::uint32_t ui32Sector = (a_ui32Address - poRegion->m_oLayout.m_ui32Address) / poRegion->m_oLayout.m_ui16SectorSize;
    const auto itStart = poRegion->m_oBytes.begin() +
                         static_cast<std::ptrdiff_t>(ui32Sector) * poRegion->m_oLayout.m_ui16SectorSize;
    std::fill(itStart, itStart + poRegion->m_oLayout.m_ui16SectorSize, 0xFF);
    ++m_ui32EraseCount;
    return true;
}

} // namespace NDfuSim
