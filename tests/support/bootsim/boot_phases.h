#ifndef QFT_TESTS_BOOTSIM_BOOT_PHASES_H
#define QFT_TESTS_BOOTSIM_BOOT_PHASES_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bootsim/boot_phase.h"

namespace NBootSim
{

constexpr std::size_t HEADER_LENGTH = 48;

// Announcing: the request ("QXBL" or "BLUP") every period until "QXFT"
// arrives.
struct SAnnounceOptions
{
    std::string m_strRequest = "QXBL";
    std::uint32_t m_ui32PeriodMs = 100;
    // One byte before the very first request, in the same write.
    bool m_bStrayByte = false;
    std::uint8_t m_ui8StrayByte = 0x55;
    // Every request in two writes ("QX", then "BL") this far apart.
    bool m_bSplitRequest = false;
    std::uint32_t m_ui32SplitGapMs = 20;
    // Gives up (E_PHASE_END) after this long; 0: never.
    std::uint32_t m_ui32GiveUpMs = 0;
};

class CAnnouncePhase : public CBootPhase
{
public:
    explicit CAnnouncePhase(SAnnounceOptions a_oOptions);
    EPhaseResult run(CBootLine& a_roLine, SBootSession& a_roSession, std::mutex& a_roSessionMutex) override;

private:
    SAnnounceOptions m_oOptions;
};

// The header exchange: sends the header and reads the tool's 48 bytes.
struct SHeaderOptions
{
    enum ERepeat
    {
        E_REPEAT_NONE,
        // The request once more, alone, before the header; the header
        // follows when the tool has answered it again.
        E_REPEAT_ALONE,
        // The request once more with the first m_uRepeatHeaderBytes header
        // bytes in the same write, the rest of the header after it.
        E_REPEAT_WITH_HEADER
    };

    std::vector<std::uint8_t> m_oHeader = std::vector<std::uint8_t>(HEADER_LENGTH, 0);
    // Bytes of m_oHeader sent: fewer makes a short header.
    std::size_t m_uHeaderLength = HEADER_LENGTH;
    ERepeat m_eRepeat = E_REPEAT_NONE;
    std::size_t m_uRepeatHeaderBytes = 8;
    std::string m_strRequest = "QXBL";
    // How long the tool's answer may take.
    std::uint32_t m_ui32AnswerTimeoutMs = 5000;
};

class CHeaderPhase : public CBootPhase
{
public:
    explicit CHeaderPhase(SHeaderOptions a_oOptions);
    // E_PHASE_END after "KILL" or when no whole answer came; else
    // E_PHASE_NEXT.
    EPhaseResult run(CBootLine& a_roLine, SBootSession& a_roSession, std::mutex& a_roSessionMutex) override;

private:
    SHeaderOptions m_oOptions;
};

// Silence: sends nothing and only listens (recording) until stopped.
class CSilentPhase : public CBootPhase
{
public:
    EPhaseResult run(CBootLine& a_roLine, SBootSession& a_roSession, std::mutex& a_roSessionMutex) override;
};

// Finds a_roText in a_roBytes; the index or -1.
long findText(const std::vector<std::uint8_t>& a_roBytes, const std::string& a_roText);

} // namespace NBootSim

#endif
