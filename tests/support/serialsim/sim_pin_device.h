#ifndef QFT_TESTS_SERIALSIM_SIM_PIN_DEVICE_H
#define QFT_TESTS_SERIALSIM_SIM_PIN_DEVICE_H

#include "serialsim/sim_data_channel.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace NSerialSim
{

// The PIN command layer of the simulated device, in front of its data
// channel: the access-control commands on tags 0x1800 to 0x180C.
//
// It keeps a PIN length and a PIN per level, the current level and whether
// access control is on (off: the device reports Full Access). For 0x1800 to
// 0x1809 and 0x180C the read that follows a write answers with the inputs
// echoed and the result filled in; 0x180A and 0x180B are plain reads of
// values the test chooses. Login, change, enable, disable and reset all
// PINs are checked against the PIN word the device's own table gives
// (length << 28 | level << 24 | PIN); logout answers with the level it is
// given and drops to it.
//
// Every frame still passes through the data channel, so its frame record
// shows what was sent and its other tags and faults work as before.
//
// Installs itself as the device's channel 1 handler in place of the data
// channel and puts the data channel back when destroyed; the same lifetime
// rule as for the data channel holds. Every setter may be called from any
// thread.
class CSimPinDevice : public CSimChannelHandler
{
public:
    static constexpr std::uint16_t TAG_GET_PIN_LENGTH = 0x1800;
    static constexpr std::uint16_t TAG_CHECK_PIN_LEVEL = 0x1801;
    static constexpr std::uint16_t TAG_GET_PIN_LEVEL = 0x1802;
    static constexpr std::uint16_t TAG_LOGOUT = 0x1803;
    static constexpr std::uint16_t TAG_LOGIN = 0x1804;
    static constexpr std::uint16_t TAG_CHANGE_PIN = 0x1805;
    static constexpr std::uint16_t TAG_RESET_ALL_PINS = 0x1806;
    static constexpr std::uint16_t TAG_ENABLE = 0x1807;
    static constexpr std::uint16_t TAG_DISABLE = 0x1808;
    static constexpr std::uint16_t TAG_COMMAND_1809 = 0x1809;
    static constexpr std::uint16_t TAG_VALUE_180A = 0x180A;
    static constexpr std::uint16_t TAG_REQUEST_KEY = 0x180B;
    static constexpr std::uint16_t TAG_AUTH_KEY = 0x180C;
    static constexpr std::uint32_t LEVEL_MASTER = 13;
    static constexpr std::uint32_t LEVEL_FULL_ACCESS = 15;

    typedef std::array<std::uint8_t, 21> TKey;

    enum EFault
    {
        FAULT_NONE,
        // The status check after a write of the tag reports 1.
        FAULT_REFUSED_WRITE,
        // The answer's first element (byte 0 for 0x180C) differs from what
        // was written.
        FAULT_WRONG_ECHO,
        // Reads of the tag go unanswered (each costs the program 3 s).
        FAULT_SILENT_READ,
        // Reads of the tag are answered with the bytes given to setFault.
        FAULT_RAW_ANSWER
    };

    CSimPinDevice(CSimulatedDevice& a_roDevice, CSimDataChannel& a_roData);
    ~CSimPinDevice() override;
    CSimPinDevice(const CSimPinDevice&) = delete;
    CSimPinDevice& operator=(const CSimPinDevice&) = delete;

    // The PIN table; a level without entry has length 0 and PIN 0.
    void setPin(std::uint32_t a_ui32Level, std::uint8_t a_ui8Length, std::uint32_t a_ui32Pin);
    void setCurrentLevel(std::uint32_t a_ui32Level);
    // The level as stored; with access control off the device reports 15.
    std::uint32_t currentLevel() const;
    void setAccessControl(bool a_bOn);
    bool accessControl() const;
    // The PIN word the device's table gives for a level.
    std::uint32_t pinWord(std::uint32_t a_ui32Level) const;

    // Answers.
    void setCommand1809Result(std::uint32_t a_ui32Result);
    void setValue180A(std::uint64_t a_ui64Value);
    void setRequestKey(const TKey& a_roKey, std::uint8_t a_ui8Flag);
    void setAcceptedAuthKey(const TKey& a_roKey);
    // The result word of a command, in place of the one the device works
    // out (the state does not change then). Cleared by clearResult.
    void setResult(std::uint16_t a_ui16Tag, std::uint32_t a_ui32Result);
    void clearResult(std::uint16_t a_ui16Tag);

    // Faults, per tag; a_roRaw for FAULT_RAW_ANSWER.
    void setFault(std::uint16_t a_ui16Tag, EFault a_eFault, const std::vector<std::uint8_t>& a_roRaw = {});
    void clearFaults();

    // How often each command was written / read.
    std::size_t writes(std::uint16_t a_ui16Tag) const;
    std::size_t reads(std::uint16_t a_ui16Tag) const;

    void onPayload(CSimulatedDevice& a_roDevice, const std::vector<std::uint8_t>& a_oData,
                   bool a_bAcknowledged) override;
    void onLinkUp(CSimulatedDevice& a_roDevice) override { m_roData.onLinkUp(a_roDevice); }
    void onLinkDown(CSimulatedDevice& a_roDevice) override { m_roData.onLinkDown(a_roDevice); }

private:
    struct SFault
    {
        EFault m_eFault = FAULT_NONE;
        std::vector<std::uint8_t> m_oRaw;
    };

    static bool isWordCommand(std::uint16_t a_ui16Tag);
    static std::size_t wordCount(std::uint16_t a_ui16Tag);
    std::uint32_t effectiveLevel() const;
    std::uint32_t tableWord(std::uint32_t a_ui32Level) const;
    // Works out the answer to a written command; under m_oMutex.
    std::vector<std::uint8_t> answerWords(std::uint16_t a_ui16Tag, std::vector<std::uint32_t> a_oWords);
    std::vector<std::uint8_t> answerAuthKey(std::vector<std::uint8_t> a_oBytes);
    void refreshPlainValues();

    CSimulatedDevice& m_roDevice;
    CSimDataChannel& m_roData;

    mutable std::mutex m_oMutex;
    std::map<std::uint32_t, std::pair<std::uint8_t, std::uint32_t>> m_oPins;
    std::uint32_t m_ui32Level = 0;
    bool m_bAccessControl = true;
    std::uint32_t m_ui32Result1809 = 0;
    std::uint64_t m_ui64Value180A = 0;
    TKey m_oRequestKey {};
    std::uint8_t m_ui8RequestFlag = 0;
    TKey m_oAcceptedAuthKey {};
    std::map<std::uint16_t, std::uint32_t> m_oResults;
    std::map<std::uint16_t, SFault> m_oFaults;
    std::map<std::uint16_t, std::size_t> m_oWrites;
    std::map<std::uint16_t, std::size_t> m_oReads;
    bool m_bRefuseNextStatus = false; // device thread only
};

} // namespace NSerialSim

#endif
