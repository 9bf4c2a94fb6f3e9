#ifndef QFT_TESTS_BOOTSIM_BOOT_PROGRAM_H
#define QFT_TESTS_BOOTSIM_BOOT_PROGRAM_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bootsim/boot_line.h"
#include "bootsim/boot_phase.h"
#include "bootsim/boot_phases.h"
#include "serialsim/pseudo_terminal.h"

namespace NBootSim
{

// The vendor's serial boot program on the master side of a pty: a list of
// phases (CBootPhase) run in order on its own thread from start() until one
// ends the run or the list is done. Every byte on the line is recorded
// (line()), and what the phases learn is in session().
//
//     NBootSim::CBootProgram oBoot;                        // its own pty
//     oBoot.addStandardPhases(oAnnounce, oHeader);         // request, header
//     oBoot.addPhase(std::make_unique<CMyTransferPhase>()); // more phases
//     oBoot.start();
//     ... the program opens oBoot.portPath() ...
//     oBoot.waitUntilDone(5000);
//
// Phases are added before start(); session() and line() may be read from
// any thread at any time.
class CBootProgram
{
public:
    CBootProgram();
    // On a master opened elsewhere (a umockdev tty node's pty); the program
    // opens the owner's node, not portPath().
    explicit CBootProgram(int a_iGivenMaster);
    ~CBootProgram();
    CBootProgram(const CBootProgram&) = delete;
    CBootProgram& operator=(const CBootProgram&) = delete;

    bool isValid() const { return m_oPty.isValid(); }
    const std::string& portPath() const { return m_oPty.slavePath(); }

    void addPhase(std::unique_ptr<CBootPhase> a_poPhase);
    // The announcement and the header exchange.
    void addStandardPhases(const SAnnounceOptions& a_roAnnounce, const SHeaderOptions& a_roHeader);

    void start();
    // Ends the running phase soon and waits for the thread.
    void stop();
    // True once every phase ran or one ended the run.
    bool isDone() const { return m_bDone.load(); }
    bool waitUntilDone(std::uint32_t a_ui32TimeoutMs) const;

    SBootSession session() const;
    const CBootLine& line() const { return m_oLine; }

private:
    void run();

    NSerialSim::CPseudoTerminal m_oPty;
    CBootLine m_oLine;
    std::vector<std::unique_ptr<CBootPhase>> m_oPhases;
    mutable std::mutex m_oSessionMutex;
    SBootSession m_oSession;
    std::atomic<bool> m_bDone {false};
    mutable std::mutex m_oDoneMutex;
    mutable std::condition_variable m_oDoneCondition;
    std::thread m_oThread;
};

} // namespace NBootSim

#endif
