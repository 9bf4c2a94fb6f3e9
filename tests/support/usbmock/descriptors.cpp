/*
 * Turns device descriptions into the raw bytes of USB descriptors, reads such bytes back, and
 * answers descriptor requests from them. The build functions produce one blob: the device
 * descriptor followed by each complete configuration. parseDescriptors walks such a blob by its
 * length fields and yields a layout that can be asked which configurations, interfaces and
 * alternate settings exist. CDescriptorTable holds a blob and the strings; it parses the blob anew
 * for each configuration request, so replaced descriptors take effect at once.
 */
#include "usbmock/descriptors.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "usbmock/device_handler.h"

namespace NUsbMock
{

namespace
{

const std::uint8_t DT_DEVICE = 0x01;
const std::uint8_t DT_CONFIG = 0x02;
const std::uint8_t DT_STRING = 0x03;
const std::uint8_t DT_INTERFACE = 0x04;
const std::uint8_t DT_ENDPOINT = 0x05;
// A class-specific type: its meaning depends on the class of the interface it follows.
const std::uint8_t DT_DFU_FUNCTIONAL = 0x21;
const std::uint8_t REQUEST_GET_DESCRIPTOR = 0x06;

// USB sends multi-byte fields low byte first: 0x1234 becomes 34 12.
void appendLe16(std::vector<std::uint8_t>& a_oOut, std::uint16_t a_ui16Value)
{
    a_oOut.push_back(static_cast<std::uint8_t>(a_ui16Value & 0xFF));
    a_oOut.push_back(static_cast<std::uint8_t>(a_ui16Value >> 8));
}

// The caller must have checked that two bytes are there.
std::uint16_t readLe16(const std::uint8_t* a_pui8Data)
{
    return static_cast<std::uint16_t>(a_pui8Data[0] | (a_pui8Data[1] << 8));
}

void appendBytes(std::vector<std::uint8_t>& a_oOut, const std::vector<std::uint8_t>& a_oBytes)
{
    a_oOut.insert(a_oOut.end(), a_oBytes.begin(), a_oBytes.end());
}

// Sends the shorter of the descriptor and the requested length, as USB devices do. A host can thus
// ask for the first 9 bytes of a configuration, read its total length there, and ask again for all
// of it.
CTransferResult answerWith(const std::vector<std::uint8_t>& a_oBytes, const CSetupPacket& a_oSetup,
                           std::uint8_t* a_pui8Data)
{
    const std::size_t uiLength = std::min<std::size_t>(a_oBytes.size(), a_oSetup.m_ui16Length);
    if (uiLength > 0)
        std::memcpy(a_pui8Data, a_oBytes.data(), uiLength);
    return CTransferResult::ok(static_cast<std::uint32_t>(uiLength));
}

} // namespace

std::vector<std::uint8_t> buildDeviceDescriptor(const CDeviceDescription& a_oDevice)
{
    std::vector<std::uint8_t> oOut;
    oOut.push_back(18);
    oOut.push_back(DT_DEVICE);
    appendLe16(oOut, a_oDevice.m_ui16UsbVersion);
    oOut.push_back(a_oDevice.m_ui8Class);
    oOut.push_back(a_oDevice.m_ui8SubClass);
    oOut.push_back(a_oDevice.m_ui8Protocol);
    oOut.push_back(a_oDevice.m_ui8MaxPacketSize0);
    appendLe16(oOut, a_oDevice.m_ui16VendorId);
    appendLe16(oOut, a_oDevice.m_ui16ProductId);
    appendLe16(oOut, a_oDevice.m_ui16DeviceVersion);
    oOut.push_back(a_oDevice.m_ui8ManufacturerIndex);
    oOut.push_back(a_oDevice.m_ui8ProductIndex);
    oOut.push_back(a_oDevice.m_ui8SerialNumberIndex);
    // Lands at offset 17, where parseDescriptors reads how many configurations follow.
    oOut.push_back(static_cast<std::uint8_t>(a_oDevice.m_oConfigurations.size()));
    return oOut;
}

// The body is built first, because the header in front of it needs the total length and the number
// of interfaces.
std::vector<std::uint8_t> buildConfigurationDescriptor(const CConfigurationDescription& a_oConfiguration)
{
    // Alternate settings are separate entries with the same interface number, but the header
    // counts interfaces. Interface 0 with settings 0 and 1 counts once.
    std::set<std::uint8_t> oInterfaceNumbers;
    std::vector<std::uint8_t> oBody;
    for (const CInterfaceDescription& oInterface : a_oConfiguration.m_oInterfaces)
    {
        oInterfaceNumbers.insert(oInterface.m_ui8Number);
        oBody.push_back(9);
        oBody.push_back(DT_INTERFACE);
        oBody.push_back(oInterface.m_ui8Number);
        oBody.push_back(oInterface.m_ui8AlternateSetting);
        oBody.push_back(static_cast<std::uint8_t>(oInterface.m_oEndpoints.size()));
        oBody.push_back(oInterface.m_ui8Class);
        oBody.push_back(oInterface.m_ui8SubClass);
        oBody.push_back(oInterface.m_ui8Protocol);
        oBody.push_back(oInterface.m_ui8StringIndex);
        // Class-specific descriptors, such as the DFU functional one, belong right after their
        // interface and before its endpoints.
        appendBytes(oBody, oInterface.m_oExtra);
        for (const CEndpointDescription& oEndpoint : oInterface.m_oEndpoints)
        {
            oBody.push_back(7);
            oBody.push_back(DT_ENDPOINT);
            oBody.push_back(oEndpoint.m_ui8Address);
            oBody.push_back(oEndpoint.m_ui8Attributes);
            appendLe16(oBody, oEndpoint.m_ui16MaxPacketSize);
            oBody.push_back(oEndpoint.m_ui8Interval);
            appendBytes(oBody, oEndpoint.m_oExtra);
        }
    }

    std::vector<std::uint8_t> oOut;
    oOut.push_back(9);
    oOut.push_back(DT_CONFIG);
    // Covers the header, the extra bytes and the body. One interface with two endpoints and no
    // extras gives 9 + 9 + 2 * 7 = 32. The field has 16 bits, so the sum must stay below 65536.
    appendLe16(oOut, static_cast<std::uint16_t>(9 + a_oConfiguration.m_oExtra.size() + oBody.size()));
    oOut.push_back(static_cast<std::uint8_t>(oInterfaceNumbers.size()));
    oOut.push_back(a_oConfiguration.m_ui8Value);
    oOut.push_back(a_oConfiguration.m_ui8StringIndex);
    oOut.push_back(a_oConfiguration.m_ui8Attributes);
    oOut.push_back(a_oConfiguration.m_ui8MaxPower);
    appendBytes(oOut, a_oConfiguration.m_oExtra);
    appendBytes(oOut, oBody);
    return oOut;
}

std::vector<std::uint8_t> buildDescriptors(const CDeviceDescription& a_oDevice)
{
    std::vector<std::uint8_t> oOut = buildDeviceDescriptor(a_oDevice);
    for (const CConfigurationDescription& oConfiguration : a_oDevice.m_oConfigurations)
        appendBytes(oOut, buildConfigurationDescriptor(oConfiguration));
    return oOut;
}

// The result is meant for an interface's m_oExtra. Its length is three single bytes plus three
// 16-bit fields, 9 in all.
std::vector<std::uint8_t> buildDfuFunctionalDescriptor(std::uint8_t a_ui8Attributes,
                                                       std::uint16_t a_ui16DetachTimeOutMs,
                                                       std::uint16_t a_ui16TransferSize,
                                                       std::uint16_t a_ui16DfuVersion)
{
    std::vector<std::uint8_t> oOut;
    oOut.push_back(9);
    oOut.push_back(DT_DFU_FUNCTIONAL);
    oOut.push_back(a_ui8Attributes);
    appendLe16(oOut, a_ui16DetachTimeOutMs);
    appendLe16(oOut, a_ui16TransferSize);
    appendLe16(oOut, a_ui16DfuVersion);
    return oOut;
}

std::vector<std::uint8_t> buildStringDescriptor(const std::u16string& a_strText)
{
    // The length byte counts the header too: 126 units give 2 + 2 * 126 = 254, the largest even
    // number that fits in it. Longer text is cut there, which may split a surrogate pair.
    const std::size_t uiUnits = std::min<std::size_t>(a_strText.size(), 126);
    std::vector<std::uint8_t> oOut;
    oOut.push_back(static_cast<std::uint8_t>(2 + 2 * uiUnits));
    oOut.push_back(DT_STRING);
    for (std::size_t i = 0; i < uiUnits; ++i)
        appendLe16(oOut, static_cast<std::uint16_t>(a_strText[i]));
    return oOut;
}

// Laid out like a string descriptor, with ids in place of characters, hence the same limit of 126.
// The single id 0x0409 gives 04 03 09 04.
std::vector<std::uint8_t> buildLanguageIdsDescriptor(const std::vector<std::uint16_t>& a_oLanguageIds)
{
    const std::size_t uiCount = std::min<std::size_t>(a_oLanguageIds.size(), 126);
    std::vector<std::uint8_t> oOut;
    oOut.push_back(static_cast<std::uint8_t>(2 + 2 * uiCount));
    oOut.push_back(DT_STRING);
    for (std::size_t i = 0; i < uiCount; ++i)
        appendLe16(oOut, a_oLanguageIds[i]);
    return oOut;
}

// Looks up the configuration's own value, not its position in the blob.
bool CDescriptorLayout::hasConfiguration(std::uint8_t a_ui8Value) const
{
    return m_oConfigurations.count(a_ui8Value) != 0;
}

bool CDescriptorLayout::hasInterface(std::uint8_t a_ui8Configuration, std::uint8_t a_ui8Interface) const
{
    const auto oConfiguration = m_oConfigurations.find(a_ui8Configuration);
    return oConfiguration != m_oConfigurations.end() && oConfiguration->second.count(a_ui8Interface) != 0;
}

bool CDescriptorLayout::hasAlternateSetting(std::uint8_t a_ui8Configuration, std::uint8_t a_ui8Interface,
                                            std::uint8_t a_ui8AlternateSetting) const
{
    // Must come first: the at() calls below throw for a missing configuration or interface.
    if (!hasInterface(a_ui8Configuration, a_ui8Interface))
        return false;
    const std::vector<std::uint8_t>& oSettings = m_oConfigurations.at(a_ui8Configuration).at(a_ui8Interface);
    return std::find(oSettings.begin(), oSettings.end(), a_ui8AlternateSetting) != oSettings.end();
}

// Returns false at the first malformed length or type and leaves a_oLayout untouched, since the
// result is collected in a local layout. Interface counts in the headers are not compared with the
// interfaces found, and bytes after the last configuration are ignored.
bool parseDescriptors(const std::vector<std::uint8_t>& a_oBlob, CDescriptorLayout& a_oLayout)
{
    const std::size_t uiSize = a_oBlob.size();
    // The size test comes first, so that the bytes read after it, and byte 17 below, exist.
    if (uiSize < 18 || a_oBlob[0] < 18 || a_oBlob[1] != DT_DEVICE || a_oBlob[0] > uiSize)
        return false;

    CDescriptorLayout oLayout;
    oLayout.m_ui8NumConfigurations = a_oBlob[17];
    std::size_t uiPos = a_oBlob[0];
    for (unsigned uiConfig = 0; uiConfig < oLayout.m_ui8NumConfigurations; ++uiConfig)
    {
        // Cannot wrap around: uiPos starts within the blob and grows only by totals already
        // checked against the bytes left.
        if (uiSize - uiPos < 9)
            return false;
        const std::uint8_t* pui8Config = a_oBlob.data() + uiPos;
        const std::size_t uiTotal = readLe16(pui8Config + 2);
        if (pui8Config[0] < 9 || pui8Config[1] != DT_CONFIG || uiTotal < pui8Config[0] || uiTotal > uiSize - uiPos)
            return false;
        const std::uint8_t ui8Value = pui8Config[5];
        // The value is the map key, so a second configuration with the same value would merge its
        // interfaces into the first.
        if (oLayout.m_oConfigurations.count(ui8Value) != 0)
            return false;
        // Creates the entry even if no interface follows, so hasConfiguration finds an empty
        // configuration too.
        std::map<std::uint8_t, std::vector<std::uint8_t>>& oInterfaces = oLayout.m_oConfigurations[ui8Value];

        std::size_t uiInner = pui8Config[0];
        while (uiInner < uiTotal)
        {
            if (uiTotal - uiInner < 2)
                return false;
            const std::uint8_t ui8Length = pui8Config[uiInner];
            // A length of 0 would keep the loop on the same spot forever; one that is too large
            // would carry it past the configuration.
            if (ui8Length < 2 || ui8Length > uiTotal - uiInner)
                return false;
            if (pui8Config[uiInner + 1] == DT_INTERFACE)
            {
                if (ui8Length < 9)
                    return false;
                // Collects settings per interface number: interface 0 with settings 0 and 1
                // becomes 0 -> {0, 1}. Descriptors of other types are stepped over by their
                // length.
                oInterfaces[pui8Config[uiInner + 2]].push_back(pui8Config[uiInner + 3]);
            }
            uiInner += ui8Length;
        }
        // Kept in blob order, because a host requests a configuration by index, not by value.
        oLayout.m_oConfigurationBlobs.emplace_back(pui8Config, pui8Config + uiTotal);
        uiPos += uiTotal;
    }
    a_oLayout = std::move(oLayout);
    return true;
}

CDescriptorTable::CDescriptorTable(std::vector<std::uint8_t> a_oDescriptors)
    : m_oDescriptors(std::move(a_oDescriptors))
{
}

void CDescriptorTable::setDescriptors(std::vector<std::uint8_t> a_oDescriptors)
{
    m_oDescriptors = std::move(a_oDescriptors);
}

// Replaces an earlier text for the same index and language. A new language also joins the reported
// list, in order of first use, unless setLanguageIds has fixed that list.
void CDescriptorTable::setString(std::uint8_t a_ui8Index, const std::u16string& a_strText,
                                 std::uint16_t a_ui16LanguageId)
{
    m_oStrings[{a_ui8Index, a_ui16LanguageId}] = a_strText;
    if (!m_bExplicitLanguages &&
        std::find(m_oLanguageIds.begin(), m_oLanguageIds.end(), a_ui16LanguageId) == m_oLanguageIds.end())
        m_oLanguageIds.push_back(a_ui16LanguageId);
}

// From here on setString no longer extends the list. An empty list makes the request for language
// ids stall, while strings can still be read by index and language.
void CDescriptorTable::setLanguageIds(const std::vector<std::uint16_t>& a_oLanguageIds)
{
    m_oLanguageIds = a_oLanguageIds;
    m_bExplicitLanguages = true;
}

// Returns false, with a_oResult untouched, for anything but a standard GET_DESCRIPTOR to the
// device, so the caller can handle it otherwise. True means answered, and that includes a stall.
bool CDescriptorTable::answer(const CSetupPacket& a_oSetup, std::uint8_t* a_pui8Data,
                              CTransferResult& a_oResult) const
{
    if (a_oSetup.m_ui8RequestType != 0x80 || a_oSetup.m_ui8Request != REQUEST_GET_DESCRIPTOR)
        return false;

    // The high byte of wValue is the type and the low byte the index: 0x0302 asks for string 2.
    const std::uint8_t ui8Type = static_cast<std::uint8_t>(a_oSetup.m_ui16Value >> 8);
    const std::uint8_t ui8Index = static_cast<std::uint8_t>(a_oSetup.m_ui16Value & 0xFF);
    // The default for every case below that finds nothing to send, unknown types included.
    a_oResult = CTransferResult::stall();
    switch (ui8Type)
    {
    case DT_DEVICE:
        if (m_oDescriptors.size() >= 18)
            a_oResult = answerWith(std::vector<std::uint8_t>(m_oDescriptors.begin(), m_oDescriptors.begin() + 18),
                                   a_oSetup, a_pui8Data);
        break;
    case DT_CONFIG: {
        CDescriptorLayout oLayout;
        // The whole blob has to parse: one malformed configuration makes requests for all of them
        // stall.
        if (parseDescriptors(m_oDescriptors, oLayout) && ui8Index < oLayout.m_oConfigurationBlobs.size())
            a_oResult = answerWith(oLayout.m_oConfigurationBlobs[ui8Index], a_oSetup, a_pui8Data);
        break;
    }
    case DT_STRING:
        if (ui8Index == 0)
        {
            if (!m_oLanguageIds.empty())
                a_oResult = answerWith(buildLanguageIdsDescriptor(m_oLanguageIds), a_oSetup, a_pui8Data);
        }
        else
        {
            // For strings, wIndex carries the language id. A text stored under another language is
            // not used as a substitute.
            const auto oString = m_oStrings.find({ui8Index, a_oSetup.m_ui16Index});
            if (oString != m_oStrings.end())
                a_oResult = answerWith(buildStringDescriptor(oString->second), a_oSetup, a_pui8Data);
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace NUsbMock
