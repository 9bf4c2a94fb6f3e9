/*
 * Runs the added phases one after another on a thread of its own, with the line and the session
 * shared between them. A phase that returns E_PHASE_END, or a stopped line, skips the rest. Either
 * way the thread then marks the run done and wakes waitUntilDone().
 */
#include "bootsim/boot_program.h"

#include <chrono>
#include <utility>

namespace NBootSim
{

// m_oLine refers to m_oPty, which is declared first and so built first.
CBootProgram::CBootProgram()
    : m_oLine(m_oPty)
{
}

CBootProgram::CBootProgram(int a_iGivenMaster)
    : m_oPty(a_iGivenMaster)
    , m_oLine(m_oPty)
{
}

CBootProgram::~CBootProgram()
{
    stop();
}

void CBootProgram::addPhase(std::unique_ptr<CBootPhase> a_poPhase)
{
    m_oPhases.push_back(std::move(a_poPhase));
}

void CBootProgram::addStandardPhases(const SAnnounceOptions& a_roAnnounce, const SHeaderOptions& a_roHeader)
{
    addPhase(std::unique_ptr<CBootPhase>(new CAnnouncePhase(a_roAnnounce)));
    addPhase(std::unique_ptr<CBootPhase>(new CHeaderPhase(a_roHeader)));
}

void CBootProgram::start()
{
    // On an invalid pty nothing runs, so waitUntilDone() reaches its timeout.
    if (m_oThread.joinable() || !isValid())
        return;
    m_oThread = std::thread([this] { run(); });
}

void CBootProgram::stop()
{
    // The line stops first, or the join could wait on a phase that is still listening.
    m_oLine.stop();
    if (m_oThread.joinable())
        m_oThread.join();
}

bool CBootProgram::waitUntilDone(std::uint32_t a_ui32TimeoutMs) const
{
    std::unique_lock<std::mutex> oLock(m_oDoneMutex);
    return m_oDoneCondition.wait_for(oLock, std::chrono::milliseconds(a_ui32TimeoutMs),
                                     [this] { return m_bDone.load(); });
}

SBootSession CBootProgram::session() const
{
    std::lock_guard<std::mutex> oLock(m_oSessionMutex);
    return m_oSession;
}

void CBootProgram::run()
{
    for (const std::unique_ptr<CBootPhase>& roPhase : m_oPhases)
    {
        // The session mutex is handed over unlocked; phases lock it themselves.
        if (m_oLine.isStopped() || roPhase->run(m_oLine, m_oSession, m_oSessionMutex) == E_PHASE_END)
            break;
    }
    // Set under the mutex so a waiter between its check and its sleep cannot miss the wake-up.
    std::lock_guard<std::mutex> oLock(m_oDoneMutex);
    m_bDone.store(true);
    m_oDoneCondition.notify_all();
}

} // namespace NBootSim
