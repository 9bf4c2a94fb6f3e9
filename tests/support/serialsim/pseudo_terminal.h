#ifndef QFT_TESTS_SERIALSIM_PSEUDO_TERMINAL_H
#define QFT_TESTS_SERIALSIM_PSEUDO_TERMINAL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace NSerialSim
{

// A pseudo-terminal pair for tests: the program opens slavePath() as its
// serial port, the test plays the device on the master side.
//
// The master starts in raw mode (a fresh pty is cooked and echoes). The
// object also keeps one descriptor of the slave open itself, so that the
// master does not see a hang-up whenever the program closes its port;
// that descriptor is never read, so it takes no bytes from the program.
class CPseudoTerminal
{
public:
    CPseudoTerminal();
    // Plays on a master opened elsewhere (a umockdev tty node's pty, from
    // umockdev_testbed_get_dev_fd): it is made raw like an own one, but
    // hangUp() leaves it open, as its owner closes it.
    explicit CPseudoTerminal(int a_iGivenMaster);
    ~CPseudoTerminal();
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    bool isValid() const { return m_iMaster >= 0; }
    const std::string& slavePath() const { return m_sSlavePath; }
    int masterHandle() const { return m_iMaster; }

    // The line rate the program set on its end (the master sees the
    // slave's settings); 0 when unknown.
    std::uint32_t baudRate() const;

    // Writes every byte (the master never blocks for long: the program's
    // input queue is large).
    bool write(const std::uint8_t* a_pui8Data, std::size_t a_uCount);
    bool write(const std::vector<std::uint8_t>& a_oData) { return write(a_oData.data(), a_oData.size()); }

    // Reads until a_uCount bytes came or the time ran out; returns them.
    std::vector<std::uint8_t> read(std::size_t a_uCount, std::uint32_t a_ui32TimeoutMs);

    // The device side goes away: closes the master and the held slave.
    void hangUp();

private:
    void makeRaw();

    int m_iMaster = -1;
    int m_iHeldSlave = -1;
    bool m_bOwnsMaster = true;
    std::string m_sSlavePath;
};

} // namespace NSerialSim

#endif
