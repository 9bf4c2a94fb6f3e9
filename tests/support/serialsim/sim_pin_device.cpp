/*
 * Emulates the PIN commands by standing between the device and its data channel as the channel 1
 * handler. Each payload is passed on to the data channel, and after a written command the
 * worked-out answer is put into that channel's tag table, so the read that follows finds it there.
 * The two plain-read tags are loaded into the table whenever their values or the faults change.
 * The state the test sets and the state commands change share m_oMutex, because setters run on
 * test threads while payloads arrive on the device thread.
 */
#include "serialsim/sim_pin_device.h"

#include <algorithm>

namespace NSerialSim
{

namespace
{

// One leading byte, the 21 key bytes of a TKey and one result byte: 1 + 21 + 1 = 23.
constexpr std::size_t AUTH_KEY_SIZE = 23;
constexpr std::size_t REQUEST_KEY_SIZE = 22;

// Reads two bytes behind the type without a check, so the caller must have at least 3 bytes. The
// bytes 00 18 04 give 0x1804.
std::uint16_t frameTag(const std::vector<std::uint8_t>& a_roData)
{
    return static_cast<std::uint16_t>((a_roData[1] << 8) | a_roData[2]);
}

} // namespace

CSimPinDevice::CSimPinDevice(CSimulatedDevice& a_roDevice, CSimDataChannel& a_roData)
    : m_roDevice(a_roDevice)
    , m_roData(a_roData)
{
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        // Done before the handler is installed, so the first read of either plain tag already
        // finds a value.
        refreshPlainValues();
    }
    m_roDevice.setChannelHandler(CSimDataChannel::CHANNEL, this);
}

// setChannelHandler returns only once no other thread is inside a handler call, so the members can
// go afterwards. The data channel must still be alive here.
CSimPinDevice::~CSimPinDevice()
{
    m_roDevice.setChannelHandler(CSimDataChannel::CHANNEL, &m_roData);
}

void CSimPinDevice::setPin(std::uint32_t a_ui32Level, std::uint8_t a_ui8Length, std::uint32_t a_ui32Pin)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    // Stored uncut; tableWord masks the length to 4 bits and the PIN to 24 when it builds the
    // word.
    m_oPins[a_ui32Level] = {a_ui8Length, a_ui32Pin};
}

void CSimPinDevice::setCurrentLevel(std::uint32_t a_ui32Level)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui32Level = a_ui32Level;
}

std::uint32_t CSimPinDevice::currentLevel() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_ui32Level;
}

void CSimPinDevice::setAccessControl(bool a_bOn)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_bAccessControl = a_bOn;
}

bool CSimPinDevice::accessControl() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_bAccessControl;
}

std::uint32_t CSimPinDevice::pinWord(std::uint32_t a_ui32Level) const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return tableWord(a_ui32Level);
}

void CSimPinDevice::setCommand1809Result(std::uint32_t a_ui32Result)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui32Result1809 = a_ui32Result;
}

void CSimPinDevice::setValue180A(std::uint64_t a_ui64Value)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui64Value180A = a_ui64Value;
    refreshPlainValues();
}

void CSimPinDevice::setRequestKey(const TKey& a_roKey, std::uint8_t a_ui8Flag)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oRequestKey = a_roKey;
    m_ui8RequestFlag = a_ui8Flag;
    refreshPlainValues();
}

void CSimPinDevice::setAcceptedAuthKey(const TKey& a_roKey)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oAcceptedAuthKey = a_roKey;
}

void CSimPinDevice::setResult(std::uint16_t a_ui16Tag, std::uint32_t a_ui32Result)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    // Looked up when the command is written, so an answer already in the table stays as it is. For
    // the auth key only the low byte is used.
    m_oResults[a_ui16Tag] = a_ui32Result;
}

void CSimPinDevice::clearResult(std::uint16_t a_ui16Tag)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oResults.erase(a_ui16Tag);
}

void CSimPinDevice::setFault(std::uint16_t a_ui16Tag, EFault a_eFault, const std::vector<std::uint8_t>& a_roRaw)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oFaults[a_ui16Tag] = SFault {a_eFault, a_roRaw};
    // Puts a raw answer for 0x180A or 0x180B into the table at once; these tags get no computed
    // answer that it could replace later.
    refreshPlainValues();
}

void CSimPinDevice::clearFaults()
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oFaults.clear();
    refreshPlainValues();
}

std::size_t CSimPinDevice::writes(std::uint16_t a_ui16Tag) const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    const auto oFound = m_oWrites.find(a_ui16Tag);
    return oFound == m_oWrites.end() ? 0 : oFound->second;
}

std::size_t CSimPinDevice::reads(std::uint16_t a_ui16Tag) const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    const auto oFound = m_oReads.find(a_ui16Tag);
    return oFound == m_oReads.end() ? 0 : oFound->second;
}

// Relies on the word commands having consecutive tag values.
bool CSimPinDevice::isWordCommand(std::uint16_t a_ui16Tag)
{
    return a_ui16Tag >= TAG_GET_PIN_LENGTH && a_ui16Tag <= TAG_COMMAND_1809;
}

// Words in the answer, the last of them being the result. Three words are word 0, one input and
// the result; changing a PIN has the old and the new PIN word as inputs and so needs four.
std::size_t CSimPinDevice::wordCount(std::uint16_t a_ui16Tag)
{
    switch (a_ui16Tag)
    {
    case TAG_GET_PIN_LENGTH:
    case TAG_GET_PIN_LEVEL:
        return 2;
    case TAG_CHANGE_PIN:
        return 4;
    default:
        return 3;
    }
}

// With access control off, 15 takes the place of the stored level, which is kept for when it is
// switched on again.
std::uint32_t CSimPinDevice::effectiveLevel() const
{
    return m_bAccessControl ? m_ui32Level : LEVEL_FULL_ACCESS;
}

// Level 13 with length 4 and PIN 1234 (0x4D2) gives 0x4D0004D2. A level without entry still gives
// a word, its level nibble alone: level 3 gives 0x03000000.
std::uint32_t CSimPinDevice::tableWord(std::uint32_t a_ui32Level) const
{
    const auto oFound = m_oPins.find(a_ui32Level);
    const std::uint32_t ui32Length = oFound == m_oPins.end() ? 0 : oFound->second.first;
    const std::uint32_t ui32Pin = oFound == m_oPins.end() ? 0 : oFound->second.second;
    return ((ui32Length & 0xFu) << 28) | ((a_ui32Level & 0xFu) << 24) | (ui32Pin & 0xFFFFFFu);
}

// Echoes the written words and overwrites the last with the result. The resize cuts the zero
// padding of a long message and fills up a short one, so the fixed indices below are valid.
std::vector<std::uint8_t> CSimPinDevice::answerWords(std::uint16_t a_ui16Tag, std::vector<std::uint32_t> a_oWords)
{
    a_oWords.resize(wordCount(a_ui16Tag), 0);
    std::uint32_t& rui32Result = a_oWords.back();
    // In a two-word answer word 1 is the result, so it must not be taken as an input.
    const std::uint32_t ui32In1 = a_oWords.size() > 2 ? a_oWords[1] : 0;
    const auto oChosen = m_oResults.find(a_ui16Tag);
    if (oChosen != m_oResults.end())
    {
        rui32Result = oChosen->second;
        return NDataBytes::u32Array(a_oWords);
    }
    switch (a_ui16Tag)
    {
    case TAG_GET_PIN_LENGTH:
    {
        const auto oFound = m_oPins.find(a_oWords[0]);
        rui32Result = oFound == m_oPins.end() ? 0 : oFound->second.first;
        break;
    }
    case TAG_CHECK_PIN_LEVEL:
        // At level 13 a check for 13 gives 0 and a check for 15 gives 1.
        rui32Result = effectiveLevel() >= ui32In1 ? 0 : 1;
        break;
    case TAG_GET_PIN_LEVEL:
        rui32Result = effectiveLevel();
        break;
    case TAG_LOGOUT:
        m_ui32Level = ui32In1;
        rui32Result = ui32In1;
        break;
    case TAG_LOGIN:
    {
        // The level comes from the word itself, then the whole word has to match, length nibble
        // included: 0x4D0004D2 is looked up as level 13.
        const std::uint32_t ui32Level = (ui32In1 >> 24) & 0xFu;
        const bool bOk = ui32In1 == tableWord(ui32Level);
        if (bOk)
            m_ui32Level = ui32Level;
        rui32Result = bOk ? 0 : 1;
        break;
    }
    case TAG_CHANGE_PIN:
    {
        const std::uint32_t ui32Level = (ui32In1 >> 24) & 0xFu;
        const std::uint32_t ui32New = a_oWords[2];
        // The new word must keep the level of the old one. From 0x4D0004D2, 0x6D01E240 is taken as
        // length 6 and PIN 123456, while 0x6E01E240 is refused because it names level 14.
        const bool bOk = ui32In1 == tableWord(ui32Level) && ((ui32New >> 24) & 0xFu) == ui32Level;
        if (bOk)
            m_oPins[ui32Level] = {static_cast<std::uint8_t>(ui32New >> 28), ui32New & 0xFFFFFFu};
        rui32Result = bOk ? 0 : 1;
        break;
    }
    case TAG_RESET_ALL_PINS:
    case TAG_ENABLE:
    case TAG_DISABLE:
    {
        const bool bOk = ui32In1 == tableWord(LEVEL_MASTER);
        if (bOk && a_ui16Tag == TAG_RESET_ALL_PINS)
        {
            // Lengths stay, so the words change with the PINs: a master word of 0x4D0004D2 becomes
            // 0x4D000000 for the next command.
            for (auto& roPin : m_oPins)
                roPin.second.second = 0;
        }
        if (bOk && a_ui16Tag != TAG_RESET_ALL_PINS)
            m_bAccessControl = a_ui16Tag == TAG_ENABLE;
        rui32Result = bOk ? 0 : 1;
        break;
    }
    case TAG_COMMAND_1809:
        rui32Result = m_ui32Result1809;
        break;
    default:
        break;
    }
    return NDataBytes::u32Array(a_oWords);
}

std::vector<std::uint8_t> CSimPinDevice::answerAuthKey(std::vector<std::uint8_t> a_oBytes)
{
    // The fixed size also keeps the comparison of bytes 1 to 21 within the buffer.
    a_oBytes.resize(AUTH_KEY_SIZE, 0);
    const auto oChosen = m_oResults.find(TAG_AUTH_KEY);
    if (oChosen != m_oResults.end())
        a_oBytes.back() = static_cast<std::uint8_t>(oChosen->second);
    else
        a_oBytes.back() = std::equal(m_oAcceptedAuthKey.begin(), m_oAcceptedAuthKey.end(), a_oBytes.begin() + 1) ? 0 : 1;
    return a_oBytes;
}

// The caller holds m_oMutex. Raw answers are written last so that they win over the normal values.
void CSimPinDevice::refreshPlainValues()
{
    m_roData.setValue(TAG_VALUE_180A, NDataBytes::u64(m_ui64Value180A));
    std::vector<std::uint8_t> oKey(m_oRequestKey.begin(), m_oRequestKey.end());
    oKey.push_back(m_ui8RequestFlag);
    m_roData.setValue(TAG_REQUEST_KEY, oKey);
    for (std::uint16_t ui16Tag : {TAG_VALUE_180A, TAG_REQUEST_KEY})
    {
        const auto oFault = m_oFaults.find(ui16Tag);
        if (oFault != m_oFaults.end() && oFault->second.m_eFault == FAULT_RAW_ANSWER)
            m_roData.setValue(ui16Tag, oFault->second.m_oRaw);
    }
}

void CSimPinDevice::onPayload(CSimulatedDevice& a_roDevice, const std::vector<std::uint8_t>& a_oData,
                              bool a_bAcknowledged)
{
    // Too short to hold a tag, so frameTag must not be called on it.
    if (a_oData.size() < 3)
    {
        m_roData.onPayload(a_roDevice, a_oData, a_bAcknowledged);
        return;
    }
    const std::uint8_t ui8Type = a_oData[0];
    const std::uint16_t ui16Tag = frameTag(a_oData);
    const bool bPinTag = ui16Tag >= TAG_GET_PIN_LENGTH && ui16Tag <= TAG_AUTH_KEY;

    if (ui8Type == DATA_STATUS_REQUEST)
    {
        // The status check that follows a refused write reports the refusal.
        const bool bRefuse = m_bRefuseNextStatus;
        m_bRefuseNextStatus = false;
        // Set for this one request only; it relies on the data channel taking the status byte
        // while it handles the request.
        if (bRefuse)
            m_roData.setStatus(1);
        m_roData.onPayload(a_roDevice, a_oData, a_bAcknowledged);
        if (bRefuse)
            m_roData.setStatus(0);
        return;
    }
    if (!bPinTag)
    {
        m_roData.onPayload(a_roDevice, a_oData, a_bAcknowledged);
        return;
    }

    // Copied under the lock, so the whole payload is handled with one fault even if a test changes
    // it meanwhile, and the lock is free while the data channel works.
    SFault oFault;
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        const auto oFound = m_oFaults.find(ui16Tag);
        if (oFound != m_oFaults.end())
            oFault = oFound->second;
        if (ui8Type == DATA_WRITE)
            ++m_oWrites[ui16Tag];
        else if (ui8Type == DATA_READ_REQUEST)
            ++m_oReads[ui16Tag];
    }

    if (ui8Type == DATA_READ_REQUEST && oFault.m_eFault == FAULT_SILENT_READ)
    {
        // Switched on around this single request, so reads of other tags are still answered.
        m_roData.setReadsSilent(true);
        m_roData.onPayload(a_roDevice, a_oData, a_bAcknowledged);
        m_roData.setReadsSilent(false);
        return;
    }
    // Must come before the setValue at the end: the data channel stores the written bytes under
    // the tag, and in the other order they would overwrite the answer.
    m_roData.onPayload(a_roDevice, a_oData, a_bAcknowledged);
    if (ui8Type != DATA_WRITE)
        return;

    if (oFault.m_eFault == FAULT_REFUSED_WRITE)
    {
        // A refused command leaves nothing to read back but what was there.
        m_bRefuseNextStatus = true;
        return;
    }
    const std::vector<std::uint8_t> oValue(a_oData.begin() + 3, a_oData.end());
    std::vector<std::uint8_t> oAnswer;
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        if (isWordCommand(ui16Tag))
            oAnswer = answerWords(ui16Tag, NDataBytes::toU32Array(oValue));
        else if (ui16Tag == TAG_AUTH_KEY)
            oAnswer = answerAuthKey(oValue);
        else
            return; // 0x180A and 0x180B are not written to
    }
    // Words are big-endian, so byte 3 is the low byte of word 0: an echoed 5 becomes 4.
    if (oFault.m_eFault == FAULT_WRONG_ECHO && !oAnswer.empty())
        oAnswer[isWordCommand(ui16Tag) ? 3 : 0] ^= 0x01;
    // Only the answer is replaced; a login or PIN change worked out above has already taken
    // effect.
    if (oFault.m_eFault == FAULT_RAW_ANSWER)
        oAnswer = oFault.m_oRaw;
    m_roData.setValue(ui16Tag, oAnswer);
}

} // namespace NSerialSim
