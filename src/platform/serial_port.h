#ifndef QFT_PLATFORM_SERIAL_PORT_H
#define QFT_PLATFORM_SERIAL_PORT_H

#include <cstdint>
#include <string>

#include "platform/port_lock_file.h"

namespace NPlatform
{

// A serial port held exclusively and used raw: 8 data bits, no parity, one
// stop bit, no flow control of any kind, DTR and RTS on where the port has
// modem lines (pseudo-terminals have none; that is not an error). All input
// and output is non-blocking; waiting for input goes through CWaitSet.
//
// Held exclusively three ways: flock and TIOCEXCL on the device, and the
// port's lock file as Qt's QSerialPort takes it (CPortLockFile), so that a
// QSerialPort and this class keep out of each other's ports, also as root.
//
// One thread uses a port at a time.
class CSerialPort
{
public:
    enum EError
    {
        E_ERROR_NONE,
        E_ERROR_NO_NAME,      // null or empty name
        E_ERROR_NOT_FOUND,    // nothing under that name
        E_ERROR_PERMISSION,   // not allowed to open it
        E_ERROR_BUSY,         // another holder has it
        E_ERROR_NOT_A_PORT,   // exists but is no terminal device
        E_ERROR_CONFIGURE,    // the line settings were refused
        E_ERROR_NOT_OPEN,
        E_ERROR_BAD_RATE,     // rate outside 9600..460800 or refused
        E_ERROR_HUNG_UP,      // the other side went away
        E_ERROR_IO
    };

    static constexpr std::uint32_t MIN_BAUD_RATE = 9600u;
    static constexpr std::uint32_t MAX_BAUD_RATE = 460800u;

    CSerialPort() = default;
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // The device path for a port name: a name beginning with "/" is a path
    // already, any other name lives under /dev. Empty for a null or empty
    // name.
    static std::string devicePath(const char* a_pcName);

    // Opens, takes exclusively and configures the port at 9600 baud.
    // Whatever was waiting in the port's queues is discarded: a fresh link
    // must not see bytes that arrived before it.
    bool open(const char* a_pcName);
    void close();
    bool isOpen() const { return m_iHandle >= 0; }

    // Any rate from MIN_BAUD_RATE to MAX_BAUD_RATE, standard or not. The
    // rate applies at once; drain() first to keep queued output at the old
    // rate.
    bool setBaudRate(std::uint32_t a_ui32Baud);
    // The output rate the port reports; 0 when closed or unknown.
    std::uint32_t baudRate() const;

    // Bytes in the input queue; 0 when closed or on failure.
    std::uint32_t bytesWaiting() const;

    // Reads what is waiting, at most a_ui32Count bytes, without waiting.
    // Returns the number read; 0 when nothing waits, when closed or on
    // failure (see lastError and isHungUp).
    std::uint32_t read(std::uint8_t* a_pui8Buffer, std::uint32_t a_ui32Count);

    // Writes all bytes, waiting up to a_ui32TimeoutMs while the output queue
    // is full. Returns the number written: fewer than asked after a time-out
    // or failure.
    std::uint32_t write(const std::uint8_t* a_pui8Data, std::uint32_t a_ui32Count, std::uint32_t a_ui32TimeoutMs);

    // Waits until everything written has left the port.
    bool drain();

    // True once the other side has hung up (a pseudo-terminal's master was
    // closed, a USB adapter was pulled). It stays true: the port is useless
    // from then on and only close() is left. Checking costs one poll.
    bool isHungUp();

    EError lastError() const { return m_eLastError; }

    // Descriptor for CWaitSet; -1 while closed.
    int waitHandle() const { return m_iHandle; }

private:
    bool fail(EError a_eError);
    void noteIoFailure(int a_iErrno);

    int m_iHandle = -1;
    CPortLockFile m_oLockFile;
    bool m_bHungUp = false;
    EError m_eLastError = E_ERROR_NONE;
};

} // namespace NPlatform

#endif
