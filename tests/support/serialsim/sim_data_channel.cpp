/*
 * Simulates the device side of the data channel: it keeps values by tag, logs incoming frames and
 * answers reads and status requests. onPayload() builds its answers under m_oMutex and hands them
 * to answer() after releasing it; that sends at once, or queues for the thread in runDelayed()
 * when answers are delayed or held. The same mutex guards the settings that tests change, and
 * m_oChanged wakes both that thread and waitForFrames(). Frames begin with a type byte and a
 * big-endian tag, and the NDataBytes helpers build the values that follow.
 */
#include "serialsim/sim_data_channel.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace NSerialSim
{

namespace
{

// Steady time, so a change of the wall clock cannot bring a queued answer forward or hold it back.
std::uint64_t nowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Takes the highest of the a_uSize low bytes first: 0x1234 with size 2 is shifted by 8, then by 0,
// giving 12 34. The widening to 64 bits keeps shifts of up to 56 defined for the narrower types
// too.
template <typename T>
void appendBigEndian(std::vector<std::uint8_t>& a_roOut, T a_tValue, std::size_t a_uSize)
{
    for (std::size_t u = a_uSize; u > 0; --u)
        a_roOut.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(a_tValue) >> (8 * (u - 1))));
}

std::vector<std::uint8_t> header(std::uint8_t a_ui8Type, std::uint16_t a_ui16Tag)
{
    return {a_ui8Type, static_cast<std::uint8_t>(a_ui16Tag >> 8), static_cast<std::uint8_t>(a_ui16Tag)};
}

} // namespace

namespace NDataBytes
{

std::vector<std::uint8_t> u8(std::uint8_t a_ui8Value)
{
    return {a_ui8Value};
}

std::vector<std::uint8_t> u16(std::uint16_t a_ui16Value)
{
    std::vector<std::uint8_t> oBytes;
    appendBigEndian(oBytes, a_ui16Value, 2);
    return oBytes;
}

std::vector<std::uint8_t> u32(std::uint32_t a_ui32Value)
{
    std::vector<std::uint8_t> oBytes;
    appendBigEndian(oBytes, a_ui32Value, 4);
    return oBytes;
}

std::vector<std::uint8_t> u64(std::uint64_t a_ui64Value)
{
    std::vector<std::uint8_t> oBytes;
    appendBigEndian(oBytes, a_ui64Value, 8);
    return oBytes;
}

// Copies the bit pattern instead of converting the number, so 1.0f becomes 3F 80 00 00.
std::vector<std::uint8_t> f32(float a_fValue)
{
    std::uint32_t ui32Bits = 0;
    std::memcpy(&ui32Bits, &a_fValue, sizeof ui32Bits);
    return u32(ui32Bits);
}

std::vector<std::uint8_t> f64(double a_dValue)
{
    std::uint64_t ui64Bits = 0;
    std::memcpy(&ui64Bits, &a_dValue, sizeof ui64Bits);
    return u64(ui64Bits);
}

std::vector<std::uint8_t> u16Array(const std::vector<std::uint16_t>& a_roValues)
{
    std::vector<std::uint8_t> oBytes;
    for (std::uint16_t ui16Value : a_roValues)
        appendBigEndian(oBytes, ui16Value, 2);
    return oBytes;
}

std::vector<std::uint8_t> u32Array(const std::vector<std::uint32_t>& a_roValues)
{
    std::vector<std::uint8_t> oBytes;
    for (std::uint32_t ui32Value : a_roValues)
        appendBigEndian(oBytes, ui32Value, 4);
    return oBytes;
}

std::vector<std::uint8_t> u64Array(const std::vector<std::uint64_t>& a_roValues)
{
    std::vector<std::uint8_t> oBytes;
    for (std::uint64_t ui64Value : a_roValues)
        appendBigEndian(oBytes, ui64Value, 8);
    return oBytes;
}

std::vector<std::uint8_t> f32Array(const std::vector<float>& a_roValues)
{
    std::vector<std::uint8_t> oBytes;
    for (float fValue : a_roValues)
    {
        const std::vector<std::uint8_t> oOne = f32(fValue);
        oBytes.insert(oBytes.end(), oOne.begin(), oOne.end());
    }
    return oBytes;
}

// Four bytes: deviceId(1, 5, 1) gives 01 00 05 01.
std::vector<std::uint8_t> deviceId(std::uint8_t a_ui8Family, std::uint16_t a_ui16Number, std::uint8_t a_ui8Manufacturer)
{
    std::vector<std::uint8_t> oBytes {a_ui8Family};
    appendBigEndian(oBytes, a_ui16Number, 2);
    oBytes.push_back(a_ui8Manufacturer);
    return oBytes;
}

// Eight bytes: version(3, 4, 17, 2301) gives 03 04 00 11 00 00 08 FD.
std::vector<std::uint8_t> version(std::uint8_t a_ui8Major, std::uint8_t a_ui8Minor, std::uint16_t a_ui16Build,
                                  std::uint32_t a_ui32Revision)
{
    std::vector<std::uint8_t> oBytes {a_ui8Major, a_ui8Minor};
    appendBigEndian(oBytes, a_ui16Build, 2);
    appendBigEndian(oBytes, a_ui32Revision, 4);
    return oBytes;
}

// Gives 0 when fewer than four bytes follow the offset, which looks the same as a stored 0.
std::uint32_t toU32(const std::vector<std::uint8_t>& a_roBytes, std::size_t a_uOffset)
{
    if (a_roBytes.size() < a_uOffset + 4)
        return 0;
    std::uint32_t ui32Value = 0;
    for (std::size_t u = 0; u < 4; ++u)
        ui32Value = (ui32Value << 8) | a_roBytes[a_uOffset + u];
    return ui32Value;
}

std::vector<std::uint32_t> toU32Array(const std::vector<std::uint8_t>& a_roBytes)
{
    std::vector<std::uint32_t> oWords;
    // A tail shorter than a word is left out: ten bytes give two words.
    for (std::size_t u = 0; u + 4 <= a_roBytes.size(); u += 4)
        oWords.push_back(toU32(a_roBytes, u));
    return oWords;
}

} // namespace NDataBytes

std::uint16_t SDataFrame::tag() const
{
    if (m_oBytes.size() < 3)
        return 0;
    return static_cast<std::uint16_t>((m_oBytes[1] << 8) | m_oBytes[2]);
}

std::vector<std::uint8_t> SDataFrame::value() const
{
    if (m_oBytes.size() <= 3)
        return {};
    return std::vector<std::uint8_t>(m_oBytes.begin() + 3, m_oBytes.end());
}

CSimDataChannel::CSimDataChannel(CSimulatedDevice& a_roDevice)
    : m_roDevice(a_roDevice)
{
    using namespace NDataBytes;
    // An ignition controller of family 1, model 5, maker 1, running its
    // firmware.
    m_oValues[TAG_DEVICE_ID] = deviceId(1, 5, 1);
    m_oValues[TAG_MAGIC_NUMBER] = u32(0x51584657u); // "QXFW"
    m_oValues[TAG_HARDWARE_VERSION] = version(2, 1, 0, 0);
    m_oValues[TAG_FIRMWARE_VERSION] = version(3, 4, 17, 2301);
    m_oValues[TAG_BOOTLOADER_VERSION] = version(1, 2, 3, 0);
    m_oValues[TAG_USB_DEVICE_ADDRESS] = u8(0);
    m_oValues[TAG_EXTENDED_DEVICE_ID] = u32(0x0000C801u);
    // Started in the body, once the members it uses exist; the handler is registered last, so no
    // payload meets a half-filled value table.
    m_oDelayThread = std::thread([this] { runDelayed(); });
    m_roDevice.setChannelHandler(CHANNEL, this);
}

// The handler is taken off the device first, then the thread is stopped and joined before the
// members it uses go. Answers still queued are dropped.
CSimDataChannel::~CSimDataChannel()
{
    m_roDevice.setChannelHandler(CHANNEL, nullptr);
    {
        // The thread checks the flag and begins its wait under this mutex, so setting the flag
        // under it means the notification below cannot fall between the two.
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        m_bStop = true;
    }
    m_oChanged.notify_all();
    m_oDelayThread.join();
}

void CSimDataChannel::setValue(std::uint16_t a_ui16Tag, const std::vector<std::uint8_t>& a_roBytes)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oValues[a_ui16Tag] = a_roBytes;
}

bool CSimDataChannel::hasValue(std::uint16_t a_ui16Tag) const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_oValues.count(a_ui16Tag) != 0;
}

std::vector<std::uint8_t> CSimDataChannel::value(std::uint16_t a_ui16Tag) const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    const auto oFound = m_oValues.find(a_ui16Tag);
    return oFound == m_oValues.end() ? std::vector<std::uint8_t>() : oFound->second;
}

void CSimDataChannel::removeValue(std::uint16_t a_ui16Tag)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oValues.erase(a_ui16Tag);
}

// A refusal wins over a stored value; setting it back to false makes the stored value readable
// again.
void CSimDataChannel::setRefused(std::uint16_t a_ui16Tag, bool a_bRefused)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oRefused[a_ui16Tag] = a_bRefused;
}

// Reads of a_ui16Tag still return its own value, but with the other tag in the header.
void CSimDataChannel::setAnswerTag(std::uint16_t a_ui16Tag, std::uint16_t a_ui16AnswerTag)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oAnswerTags[a_ui16Tag] = a_ui16AnswerTag;
}

void CSimDataChannel::setStatus(std::uint8_t a_ui8Status)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui8Status = a_ui8Status;
}

// 0 turns this off. The write is stored all the same; the error frame follows it and carries the
// written tag.
void CSimDataChannel::setErrorAfterWrite(std::uint8_t a_ui8Type)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui8ErrorAfterWrite = a_ui8Type;
}

// Applies to answers made from now on; those already queued keep their due time.
void CSimDataChannel::setAnswerDelayMs(std::uint32_t a_ui32DelayMs)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui32AnswerDelayMs = a_ui32DelayMs;
}

void CSimDataChannel::setAnswersHeld(bool a_bHeld)
{
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        m_bAnswersHeld = a_bHeld;
    }
    // While answers are held, runDelayed() waits without a time limit, so releasing them needs
    // this wake-up.
    m_oChanged.notify_all();
}

void CSimDataChannel::setReadsSilent(bool a_bSilent)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_bReadsSilent = a_bSilent;
}

void CSimDataChannel::setStatusSilent(bool a_bSilent)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_bStatusSilent = a_bSilent;
}

// Goes straight to the device, so it can overtake answers that are delayed or held.
bool CSimDataChannel::sendErrorNotification(std::uint8_t a_ui8Type)
{
    return m_roDevice.sendPayload(CHANNEL, header(a_ui8Type, 0), false);
}

bool CSimDataChannel::sendReadResponse(std::uint16_t a_ui16Tag, const std::vector<std::uint8_t>& a_roBytes)
{
    std::vector<std::uint8_t> oFrame = header(DATA_READ_RESPONSE, a_ui16Tag);
    oFrame.insert(oFrame.end(), a_roBytes.begin(), a_roBytes.end());
    return m_roDevice.sendPayload(CHANNEL, oFrame, false);
}

std::vector<SDataFrame> CSimDataChannel::frames() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_oFrames;
}

std::vector<std::uint8_t> CSimDataChannel::frameTypes() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    std::vector<std::uint8_t> oTypes;
    for (const SDataFrame& roFrame : m_oFrames)
        oTypes.push_back(roFrame.type());
    return oTypes;
}

std::size_t CSimDataChannel::countFrames(std::uint8_t a_ui8Type) const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return static_cast<std::size_t>(std::count_if(m_oFrames.begin(), m_oFrames.end(),
        [a_ui8Type](const SDataFrame& a_roFrame) { return a_roFrame.type() == a_ui8Type; }));
}

void CSimDataChannel::clearFrames()
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oFrames.clear();
}

// Counts the frames logged since the last clearFrames(), including those that came before this
// call, so it returns true at once when enough are already there.
bool CSimDataChannel::waitForFrames(std::uint8_t a_ui8Type, std::size_t a_uCount, std::uint32_t a_ui32TimeoutMs) const
{
    std::unique_lock<std::mutex> oLock(m_oMutex);
    return m_oChanged.wait_for(oLock, std::chrono::milliseconds(a_ui32TimeoutMs), [this, a_ui8Type, a_uCount] {
        return static_cast<std::size_t>(std::count_if(m_oFrames.begin(), m_oFrames.end(),
                   [a_ui8Type](const SDataFrame& a_roFrame) { return a_roFrame.type() == a_ui8Type; }))
            >= a_uCount;
    });
}

void CSimDataChannel::onPayload(CSimulatedDevice& /*a_roDevice*/, const std::vector<std::uint8_t>& a_oData,
                                bool a_bAcknowledged)
{
    // Too short for type and tag: neither logged nor answered.
    if (a_oData.size() < 3)
        return;
    const std::uint8_t ui8Type = a_oData[0];
    const std::uint16_t ui16Tag = static_cast<std::uint16_t>((a_oData[1] << 8) | a_oData[2]);

    // Collected here and sent after the lock is released, because answer() locks the same
    // non-recursive mutex.
    std::vector<std::vector<std::uint8_t>> oAnswers;
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        m_oFrames.push_back(SDataFrame {a_oData, a_bAcknowledged});

        switch (ui8Type)
        {
        case DATA_WRITE:
        {
            const std::vector<std::uint8_t> oValue(a_oData.begin() + 3, a_oData.end());
            auto oFound = m_oValues.find(ui16Tag);
            // A known value keeps its length: writing 12 34 over 00 00 C8 01 gives 12 34 C8 01,
            // and surplus bytes are dropped. An unknown tag takes the length of its first write.
            if (oFound == m_oValues.end())
                m_oValues[ui16Tag] = oValue;
            else
                std::copy_n(oValue.begin(), std::min(oValue.size(), oFound->second.size()), oFound->second.begin());
            if (m_ui8ErrorAfterWrite != 0)
                oAnswers.push_back(header(m_ui8ErrorAfterWrite, ui16Tag));
            break;
        }
        case DATA_READ_REQUEST:
        {
            if (m_bReadsSilent)
                break;
            const auto oFound = m_oValues.find(ui16Tag);
            const auto oRefused = m_oRefused.find(ui16Tag);
            // An unknown tag and a refused one get the same answer.
            if (oFound == m_oValues.end() || (oRefused != m_oRefused.end() && oRefused->second))
            {
                oAnswers.push_back(header(DATA_READ_REFUSED, ui16Tag));
                break;
            }
            const auto oAnswerTag = m_oAnswerTags.find(ui16Tag);
            std::vector<std::uint8_t> oFrame =
                header(DATA_READ_RESPONSE, oAnswerTag == m_oAnswerTags.end() ? ui16Tag : oAnswerTag->second);
            oFrame.insert(oFrame.end(), oFound->second.begin(), oFound->second.end());
            oAnswers.push_back(oFrame);
            break;
        }
        case DATA_STATUS_REQUEST:
            if (!m_bStatusSilent)
                oAnswers.push_back({DATA_STATUS_RESPONSE, 0, 0, m_ui8Status});
            break;
        default:
            break; // the device does not answer frames it sends itself
        }
    }
    m_oChanged.notify_all();
    for (std::vector<std::uint8_t>& roAnswer : oAnswers)
        answer(std::move(roAnswer));
}

void CSimDataChannel::answer(std::vector<std::uint8_t> a_oFrame)
{
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        if (m_ui32AnswerDelayMs != 0 || m_bAnswersHeld || !m_oPending.empty())
        {
            // Behind what is already waiting, so answers keep their order.
            m_oPending.push_back(SPending {nowMs() + m_ui32AnswerDelayMs, std::move(a_oFrame)});
            m_oChanged.notify_all();
            return;
        }
    }
    m_roDevice.sendPayload(CHANNEL, a_oFrame, false);
}

void CSimDataChannel::runDelayed()
{
    std::unique_lock<std::mutex> oLock(m_oMutex);
    for (;;)
    {
        if (m_bStop)
            return;
        if (m_oPending.empty() || m_bAnswersHeld)
        {
            // The wait can also end for other notifications, such as a logged frame, so the loop
            // checks everything anew.
            m_oChanged.wait(oLock);
            continue;
        }
        const std::uint64_t ui64Now = nowMs();
        // Only the front is looked at: with an answer queued at 1000 for 1100, one queued at 1010
        // with no delay still goes out after it.
        if (m_oPending.front().m_ui64DueMs > ui64Now)
        {
            m_oChanged.wait_for(oLock, std::chrono::milliseconds(m_oPending.front().m_ui64DueMs - ui64Now));
            continue;
        }
        // Copied, because answer() may append to the queue while the lock is off during the send.
        const std::vector<std::uint8_t> oFrame = m_oPending.front().m_oFrame;
        oLock.unlock();
        m_roDevice.sendPayload(CHANNEL, oFrame, false);
        oLock.lock();
        // Taken off only once sent, so an answer made meanwhile queues
        // behind it instead of overtaking it.
        m_oPending.erase(m_oPending.begin());
    }
}

} // namespace NSerialSim
