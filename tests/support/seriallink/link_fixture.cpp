/*
 * Supplies link tests with a recording channel on the program's side, an echoing channel on the
 * device's side and a runner that opens and closes the link. Each channel guards its data with a
 * mutex of its own, so a test can read it while the link delivers. The runner works on the
 * process-wide stack and multiplexer, so runners share one connection state and must not be open
 * side by side.
 */
#include "link_fixture.h"

#include "platform/clock.h"
#include "serial/serial_mux.h"
#include "serial/serial_protocol_stack.h"

namespace NSerialTest
{

void CCollectingChannel::onData(const quint8* a_pui8Data, quint32 a_ui32Length)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oReceived.emplace_back(a_pui8Data, a_pui8Data + a_ui32Length);
}

void CCollectingChannel::onDisconnected()
{
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        ++m_iDisconnects;
    }
    CSerialChannelHandler::onDisconnected();
}

std::vector<std::vector<quint8>> CCollectingChannel::received() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_oReceived;
}

int CCollectingChannel::disconnects() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_iDisconnects;
}

void CEchoChannel::onPayload(NSerialSim::CSimulatedDevice& a_roDevice, const std::vector<std::uint8_t>& a_oData,
                             bool /*a_bAcknowledged*/)
{
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        ++m_uCount;
    }
    // The count is raised before the echo goes out, so once the program sees the echo, count()
    // includes it.
    a_roDevice.sendPayload(m_ui8Channel, a_oData, false);
}

std::size_t CEchoChannel::count() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_uCount;
}

CLinkRunner::CLinkRunner()
{
    NSerialMux::CSerialMux& roMux = NSerialMux::CSerialMux::instance();
    roMux.init();
    roMux.attachToStack();
}

CLinkRunner::~CLinkRunner()
{
    close();
}

bool CLinkRunner::open(const std::string& a_rsPort)
{
    close();
    const std::uint64_t ui64Start = NPlatform::tickMs();
    m_poTask = std::make_unique<NSerialStack::COSSerialProtocolTask>(a_rsPort.c_str());
    if (m_poTask->isOpenFailed())
    {
        m_poTask.reset();
        return false;
    }
    NSerialMux::CSerialMux& roMux = NSerialMux::CSerialMux::instance();
    // A failure flag left by an earlier attempt would end the wait below at once.
    roMux.clearConnectFailed();
    if (NSerialStack::CSerialProtocolStack::instance().establishConnection() != 0)
        return false;
    while (!roMux.isConnected() && !roMux.hasConnectFailed())
        NPlatform::sleepMs(1);
    m_ui64OpenMs = NPlatform::tickMs() - ui64Start;
    return roMux.isConnected();
}

void CLinkRunner::close()
{
    if (m_poTask == nullptr)
        return;
    NSerialMux::CSerialMux& roMux = NSerialMux::CSerialMux::instance();
    // The disconnect is repeated each millisecond until the multiplexer drops its flag; only then
    // is the link's task stopped.
    while (roMux.isConnected())
    {
        NSerialStack::CSerialProtocolStack::instance().closeConnection();
        NPlatform::sleepMs(1);
    }
    m_poTask->stopThread();
    m_poTask.reset();
}

} // namespace NSerialTest
