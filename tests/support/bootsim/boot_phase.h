#ifndef QFT_TESTS_BOOTSIM_BOOT_PHASE_H
#define QFT_TESTS_BOOTSIM_BOOT_PHASE_H

#include <cstdint>
#include <mutex>
#include <vector>

#include "bootsim/boot_line.h"

namespace NBootSim
{

// What the phases of one run learn and leave for each other and for the
// test. Guarded by m_oMutex: phases write it on the boot program's thread,
// tests read it through CBootProgram::session().
struct SBootSession
{
    // The tool answered the request ("QXFT" heard).
    bool m_bAnswered = false;
    // How often the tool answered "QXFT" (repeated requests count again).
    std::uint32_t m_ui32Answers = 0;
    // How often the boot program sent its request, repeats included.
    std::uint32_t m_ui32Requests = 0;
    // What a phase read from the tool beyond what it took, for the next.
    std::vector<std::uint8_t> m_oUnread;
    // The header the boot program sent.
    std::vector<std::uint8_t> m_oHeaderSent;
    // The tool's 48-byte answer to it; empty until it came whole.
    std::vector<std::uint8_t> m_oToolHeader;
    // The tool ended the update (its header began "KILL").
    bool m_bKilled = false;
};

enum EPhaseResult
{
    E_PHASE_NEXT, // go on with the next phase
    E_PHASE_END   // the boot program is done (or gave up): no further phase
};

// One phase of the boot program's protocol, run on its thread. A phase
// talks only through the line and must return soon after the line is
// stopped (CBootLine::read returns early then).
class CBootPhase
{
public:
    virtual ~CBootPhase() = default;
    virtual EPhaseResult run(CBootLine& a_roLine, SBootSession& a_roSession, std::mutex& a_roSessionMutex) = 0;
};

} // namespace NBootSim

#endif
