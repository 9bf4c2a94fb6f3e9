#ifndef QFT_TESTS_SERIALLINK_LINK_FIXTURE_H
#define QFT_TESTS_SERIALLINK_LINK_FIXTURE_H

#include "serial/os_serial_protocol_task.h"
#include "serial/serial_channel_handler.h"
#include "serialsim/simulated_device.h"

#include <memory>
#include <mutex>
#include <vector>

namespace NSerialTest
{

// A channel user on the program's side that keeps what it receives.
class CCollectingChannel : public NSerialMux::CSerialChannelHandler
{
public:
    void onData(const quint8* a_pui8Data, quint32 a_ui32Length) override;
    void onDisconnected() override;
    std::vector<std::vector<quint8>> received() const;
    int disconnects() const;

private:
    mutable std::mutex m_oMutex;
    std::vector<std::vector<quint8>> m_oReceived;
    int m_iDisconnects = 0;
};

// The device side of a channel that sends every payload straight back.
class CEchoChannel : public NSerialSim::CSimChannelHandler
{
public:
    explicit CEchoChannel(std::uint8_t a_ui8Channel) : m_ui8Channel(a_ui8Channel) {}
    void onPayload(NSerialSim::CSimulatedDevice& a_roDevice, const std::vector<std::uint8_t>& a_oData,
                   bool a_bAcknowledged) override;
    std::size_t count() const;

private:
    std::uint8_t m_ui8Channel;
    mutable std::mutex m_oMutex;
    std::size_t m_uCount = 0;
};

// Opens and closes links the way the connection code does: a driver task
// per link, the handshake through the process-wide stack, the outcome
// polled on the process-wide multiplexer's flags with 1 ms sleeps.
class CLinkRunner
{
public:
    CLinkRunner();
    ~CLinkRunner();

    // False when the port did not open or the handshake failed.
    bool open(const std::string& a_rsPort);
    bool hasTask() const { return m_poTask != nullptr; }
    NSerialStack::COSSerialProtocolTask* task() { return m_poTask.get(); }
    void close();
    // Milliseconds the last open() took.
    std::uint64_t openTimeMs() const { return m_ui64OpenMs; }

private:
    std::unique_ptr<NSerialStack::COSSerialProtocolTask> m_poTask;
    std::uint64_t m_ui64OpenMs = 0;
};

} // namespace NSerialTest

#endif
