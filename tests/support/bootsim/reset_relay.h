#ifndef QFT_TESTS_BOOTSIM_RESET_RELAY_H
#define QFT_TESTS_BOOTSIM_RESET_RELAY_H

#include "serialsim/simulated_device.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace NBootSim
{

// The running firmware's reset into its boot program, on the simulated
// device's data channel: sits in front of the channel's handler and passes
// every message on; a write of the bootloader command tag 0x10FE is
// recorded and, unless told otherwise, makes the device fall silent at
// once (a resetting device answers nothing), so that the boot program can
// take the line over (CFlashSession::takeOverLine).
//
// Installs itself as the device's channel 1 handler in place of a_poNext and
// puts a_poNext back when destroyed. Setters may be called from any thread.
class CResetRelay : public NSerialSim::CSimChannelHandler
{
public:
    static constexpr std::uint16_t TAG_BOOTLOADER_COMMAND = 0x10FE;

    CResetRelay(NSerialSim::CSimulatedDevice& a_roDevice, NSerialSim::CSimChannelHandler& a_roNext);
    ~CResetRelay() override;
    CResetRelay(const CResetRelay&) = delete;
    CResetRelay& operator=(const CResetRelay&) = delete;

    // false: the device keeps running after the command (a device in the
    // wrong state).
    void setResets(bool a_bResets) { m_bResets.store(a_bResets); }
    // Runs on the device's thread as the device resets, before it falls
    // silent: what the reset does beyond the silence.
    void setOnReset(std::function<void()> a_oOnReset);

    bool commandWritten() const { return m_bWritten.load(); }
    bool resetDone() const { return m_bReset.load(); }
    // The command's value bytes as written; empty before.
    std::vector<std::uint8_t> commandBytes() const;

    void onPayload(NSerialSim::CSimulatedDevice& a_roDevice, const std::vector<std::uint8_t>& a_oData,
                   bool a_bAcknowledged) override;
    void onLinkUp(NSerialSim::CSimulatedDevice& a_roDevice) override { m_roNext.onLinkUp(a_roDevice); }
    void onLinkDown(NSerialSim::CSimulatedDevice& a_roDevice) override { m_roNext.onLinkDown(a_roDevice); }

private:
    NSerialSim::CSimulatedDevice& m_roDevice;
    NSerialSim::CSimChannelHandler& m_roNext;
    std::atomic<bool> m_bResets {true};
    std::atomic<bool> m_bWritten {false};
    std::atomic<bool> m_bReset {false};
    mutable std::mutex m_oMutex;
    std::vector<std::uint8_t> m_oCommand;
    std::function<void()> m_oOnReset;
};

} // namespace NBootSim

#endif
