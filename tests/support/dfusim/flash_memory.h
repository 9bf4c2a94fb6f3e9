#ifndef QFT_TESTS_DFUSIM_FLASH_MEMORY_H
#define QFT_TESTS_DFUSIM_FLASH_MEMORY_H

#include "dfusim/sim_config.h"

#include <cstdint>
#include <vector>

namespace NDfuSim
{

// The firmware memory of the simulated device: regions of sectors that an
// erase sets to 0xFF and a write can only clear bits of, as in NOR flash.
class CFlashMemory
{
public:
    CFlashMemory() = default;
    explicit CFlashMemory(const std::vector<CFlashRegion>& a_oRegions);

    // True when every byte of [address, address + length) exists.
    bool contains(std::uint32_t a_ui32Address, std::uint32_t a_ui32Length) const;
    // Bytes that exist from a_ui32Address on without a gap, at most
    // a_ui32Length.
    std::uint32_t available(std::uint32_t a_ui32Address, std::uint32_t a_ui32Length) const;

    // Reads; false (nothing read) when a byte does not exist.
    bool read(std::uint32_t a_ui32Address, std::uint8_t* a_pui8Data, std::uint32_t a_ui32Length) const;
    std::vector<std::uint8_t> bytes(std::uint32_t a_ui32Address, std::uint32_t a_ui32Length) const;

    enum EWriteResult
    {
        E_WRITE_OK,
        E_WRITE_NO_MEMORY,  // a byte does not exist; nothing written
        E_WRITE_NOT_ERASED  // written, but bits that were 0 stayed 0
    };
    // Programs like flash: each byte becomes old AND new.
    EWriteResult program(std::uint32_t a_ui32Address, const std::uint8_t* a_pui8Data, std::uint32_t a_ui32Length);
    // Sets the bytes as given (a test's way of installing content).
    bool fill(std::uint32_t a_ui32Address, const std::uint8_t* a_pui8Data, std::uint32_t a_ui32Length);

    void eraseAll();
    // Erases the sector that holds the address; false when none does.
    bool eraseSector(std::uint32_t a_ui32Address);

    std::uint32_t eraseCount() const { return m_ui32EraseCount; }

private:
    struct CRegion
    {
        CFlashRegion m_oLayout;
        std::vector<std::uint8_t> m_oBytes;

        std::uint64_t end() const { return static_cast<std::uint64_t>(m_oLayout.m_ui32Address) + m_oBytes.size(); }
    };

    // The region that holds the address, or nullptr.
    const CRegion* find(std::uint32_t a_ui32Address) const;
    CRegion* find(std::uint32_t a_ui32Address);

    std::vector<CRegion> m_oRegions;
    std::uint32_t m_ui32EraseCount = 0;
};

} // namespace NDfuSim

#endif
