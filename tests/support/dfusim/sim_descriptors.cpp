/*
 * Turns a simulator configuration into the byte strings and layout texts that a USB host would
 * read from the device. The functions hold no state: each builds its result afresh from the
 * configuration and, where it matters, the mode passed in. Small helpers append little-endian
 * words and interface blocks, the larger builders join those pieces, and string descriptors go
 * through one common routine that works on 16-bit units. A change in the configuration therefore
 * shows up in the next descriptor built.
 */
#include "dfusim/sim_descriptors.h"

#include "dfusim/sim_constants.h"

#include <cstdio>

namespace NDfuSim
{

namespace
{

// Appends the low byte first, as USB descriptors need it: 0x0200 becomes 00 02.
void put16(std::vector<std::uint8_t>& a_roBytes, std::uint16_t a_ui16Value)
{
    a_roBytes.push_back(static_cast<std::uint8_t>(a_ui16Value & 0xFF));
    a_roBytes.push_back(static_cast<std::uint8_t>(a_ui16Value >> 8));
}

// Address 0x08000000 with 128 sectors of 2048 bytes gives "/0x08000000/128*002Kg". A size of 1000
// does not divide by 1024 and is written in bytes, "1000Bg".
std::string segmentText(std::uint32_t a_ui32Address, unsigned a_uiCount, unsigned a_uiSize)
{
    // Sizes in KiB where they divide evenly, as DfuSe devices write them.
    const bool bKilo = a_uiSize != 0 && a_uiSize % 1024 == 0;
    char acText[64];
    // The widths are minimums, but even ten-digit counts and sizes make about 35 characters, so
    // the text fits the buffer uncut.
    std::snprintf(acText, sizeof(acText), "/0x%08X/%03u*%03u%cg", static_cast<unsigned>(a_ui32Address), a_uiCount,
                  bKilo ? a_uiSize / 1024 : a_uiSize, bKilo ? 'K' : 'B');
    return acText;
}

void putInterface(std::vector<std::uint8_t>& a_roBytes, const CDfuSimConfig& a_roConfig, EMode a_eMode,
                  std::uint8_t a_ui8Alternate, std::uint8_t a_ui8StringIndex)
{
    a_roBytes.insert(a_roBytes.end(),
                     {9, DESCRIPTOR_TYPE_INTERFACE, a_roConfig.m_ui8InterfaceNumber, a_ui8Alternate, 0,
                      DFU_INTERFACE_CLASS, DFU_INTERFACE_SUBCLASS,
                      a_eMode == E_MODE_FIRMWARE ? DFU_PROTOCOL_RUNTIME : DFU_PROTOCOL_DFU_MODE, a_ui8StringIndex});
}

} // namespace

std::string firmwareLayoutText(const CDfuSimConfig& a_roConfig)
{
    // A configured layout is passed on verbatim, so a test can present a text that disagrees with
    // the real flash regions.
    if (!a_roConfig.m_strFirmwareLayout.empty())
    {
        return a_roConfig.m_strFirmwareLayout;
    }
    std::string strText = "@" + a_roConfig.m_strFirmwareMemoryName + " ";
    for (const CFlashRegion& oRegion : a_roConfig.m_oFlashRegions)
    {
        strText += segmentText(oRegion.m_ui32Address, oRegion.m_ui16SectorCount, oRegion.m_ui16SectorSize);
    }
    return strText;
}

std::string cicLayoutText(const CDfuSimConfig& a_roConfig)
{
    if (!a_roConfig.m_strCicLayout.empty())
    {
        return a_roConfig.m_strCicLayout;
    }
    // One segment at address 0 with a single sector: a size of 256 gives "/0x00000000/001*256Bg"
    // after the name.
    return "@" + a_roConfig.m_strCicMemoryName + " " + segmentText(0, 1, a_roConfig.m_ui16CicSize);
}

std::vector<std::uint8_t> buildDeviceDescriptor(const CDfuSimConfig& a_roConfig, EMode a_eMode)
{
    std::vector<std::uint8_t> oBytes = {18, DESCRIPTOR_TYPE_DEVICE};
    put16(oBytes, 0x0200);
    oBytes.insert(oBytes.end(), {0, 0, 0, 64});
    put16(oBytes, a_roConfig.m_ui16VendorId);
    put16(oBytes,
          a_eMode == E_MODE_FIRMWARE ? a_roConfig.m_ui16ProductIdFirmware : a_roConfig.m_ui16ProductIdBoot);
    put16(oBytes, a_roConfig.m_ui16BcdDevice);
    oBytes.insert(oBytes.end(), {STRING_MANUFACTURER, STRING_PRODUCT, STRING_SERIAL_NUMBER, 1});
    return oBytes;
}

std::vector<std::uint8_t> buildFunctionalDescriptor(const CDfuSimConfig& a_roConfig)
{
    std::vector<std::uint8_t> oBytes = {9, DFU_FUNCTIONAL_DESCRIPTOR_TYPE, a_roConfig.m_ui8Attributes};
    put16(oBytes, a_roConfig.m_ui16DetachTimeOutMs);
    // A negative value means "announce the real size". Any other value changes only what the host
    // is told; block addresses and length limits in the device keep using m_ui16TransferSize.
    put16(oBytes, a_roConfig.m_iAnnouncedTransferSize >= 0
                      ? static_cast<std::uint16_t>(a_roConfig.m_iAnnouncedTransferSize)
                      : a_roConfig.m_ui16TransferSize);
    put16(oBytes, a_roConfig.m_ui16DfuVersion);
    return oBytes;
}

std::vector<std::uint8_t> buildConfigurationDescriptor(const CDfuSimConfig& a_roConfig, EMode a_eMode)
{
    // Bytes 2 and 3 are the total length, left at zero until everything behind them has been
    // appended.
    std::vector<std::uint8_t> oBytes = {9, DESCRIPTOR_TYPE_CONFIGURATION, 0, 0, 1, 1, 0, 0x80, 50};
    if (a_roConfig.m_bCicFirst)
    {
        putInterface(oBytes, a_roConfig, a_eMode, 0, STRING_CIC_MEMORY);
        putInterface(oBytes, a_roConfig, a_eMode, 1, STRING_FIRMWARE_MEMORY);
    }
    else
    {
        putInterface(oBytes, a_roConfig, a_eMode, 0, STRING_FIRMWARE_MEMORY);
        putInterface(oBytes, a_roConfig, a_eMode, 1, STRING_CIC_MEMORY);
    }
    const std::vector<std::uint8_t> oFunctional = buildFunctionalDescriptor(a_roConfig);
    oBytes.insert(oBytes.end(), oFunctional.begin(), oFunctional.end());
    // Four blocks of 9 bytes make 36, stored as 24 00 in hexadecimal. This has to come after the
    // last insert.
    oBytes[2] = static_cast<std::uint8_t>(oBytes.size() & 0xFF);
    oBytes[3] = static_cast<std::uint8_t>(oBytes.size() >> 8);
    return oBytes;
}

std::vector<std::uint8_t> buildDescriptors(const CDfuSimConfig& a_roConfig, EMode a_eMode)
{
    std::vector<std::uint8_t> oBytes = buildDeviceDescriptor(a_roConfig, a_eMode);
    const std::vector<std::uint8_t> oConfiguration = buildConfigurationDescriptor(a_roConfig, a_eMode);
    oBytes.insert(oBytes.end(), oConfiguration.begin(), oConfiguration.end());
    return oBytes;
}

std::vector<std::uint8_t> buildStringDescriptor(const std::vector<std::uint16_t>& a_oUnits)
{
    // The length must fit one byte: 126 units give 2 + 252 = 254, while 127 would give 256 and
    // wrap to 0.
    const std::size_t uiCount = a_oUnits.size() < 126 ? a_oUnits.size() : 126;
    std::vector<std::uint8_t> oBytes = {static_cast<std::uint8_t>(2 + 2 * uiCount), DESCRIPTOR_TYPE_STRING};
    for (std::size_t uiIndex = 0; uiIndex < uiCount; ++uiIndex)
    {
        put16(oBytes, a_oUnits[uiIndex]);
    }
    return oBytes;
}

std::vector<std::uint8_t> buildStringDescriptor(const std::string& a_strText)
{
    std::vector<std::uint16_t> oUnits;
    for (const char cChar : a_strText)
    {
        // The cast to an unsigned byte avoids sign extension where char is signed: 0xE9 must
        // become 0x00E9, not 0xFFE9.
        oUnits.push_back(static_cast<std::uint8_t>(cChar));
    }
    return buildStringDescriptor(oUnits);
}

std::vector<std::uint8_t> buildLanguageIdsDescriptor(const std::vector<std::uint16_t>& a_oLanguageIds)
{
    return buildStringDescriptor(a_oLanguageIds);
}

} // namespace NDfuSim
