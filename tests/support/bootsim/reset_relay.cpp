/*
 * Stands in front of a channel's handler, passes payloads on to it and watches for a write of the
 * bootloader command. Such a write is stored and, if resets are enabled, runs the callback and
 * silences the device.
 */
#include "bootsim/reset_relay.h"

namespace NBootSim
{

namespace
{
constexpr std::uint8_t CHANNEL = 1;
constexpr std::uint8_t FRAME_WRITE = 0;
} // namespace

CResetRelay::CResetRelay(NSerialSim::CSimulatedDevice& a_roDevice, NSerialSim::CSimChannelHandler& a_roNext)
    : m_roDevice(a_roDevice), m_roNext(a_roNext)
{
    m_roDevice.setChannelHandler(CHANNEL, this);
}

CResetRelay::~CResetRelay()
{
    // Puts the next handler back, so the device keeps no pointer to a destroyed relay.
    m_roDevice.setChannelHandler(CHANNEL, &m_roNext);
}

std::vector<std::uint8_t> CResetRelay::commandBytes() const
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_oCommand;
}

void CResetRelay::setOnReset(std::function<void()> a_oOnReset)
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    m_oOnReset = std::move(a_oOnReset);
}

void CResetRelay::onPayload(NSerialSim::CSimulatedDevice& a_roDevice, const std::vector<std::uint8_t>& a_oData,
                            bool a_bAcknowledged)
{
    m_roNext.onPayload(a_roDevice, a_oData, a_bAcknowledged);
    // The size comes first, as the three bytes behind it are read.
    const bool bCommand = a_oData.size() >= 3 && a_oData[0] == FRAME_WRITE &&
                          ((a_oData[1] << 8) | a_oData[2]) == TAG_BOOTLOADER_COMMAND;
    if (!bCommand)
        return;
    std::function<void()> oOnReset;
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_oCommand.assign(a_oData.begin() + 3, a_oData.end());
        // Copied, so the callback runs unlocked and may call back into the relay.
        oOnReset = m_oOnReset;
    }
    m_bWritten.store(true);
    if (!m_bResets.load())
        return;
    if (oOnReset)
        oOnReset();
    // The acknowledgement is out already; from now on nothing answers.
    m_roDevice.setSilent(true);
    // Set last: whoever sees it finds the callback done and the device silent.
    m_bReset.store(true);
}

} // namespace NBootSim
