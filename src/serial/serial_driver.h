#ifndef QFT_SERIAL_SERIAL_DRIVER_H
#define QFT_SERIAL_SERIAL_DRIVER_H

#include <QtGlobal>

namespace NSerialStack
{

class CSerialMessage;

// One bit per line rate, as the handshake and setBaudrate use them.
enum EBaudrate : quint32
{
    E_BAUDRATE_9600 = 0x01,
    E_BAUDRATE_19200 = 0x02,
    E_BAUDRATE_38400 = 0x04,
    E_BAUDRATE_57600 = 0x08,
    E_BAUDRATE_115200 = 0x10,
    E_BAUDRATE_230400 = 0x20,
    E_BAUDRATE_460800 = 0x40
};

// The rate of a one-bit code; 0 for anything else.
quint32 baudOfCode(quint32 a_ui32Code);
// The highest rate bit of a mask; 0 when it names none.
quint8 highestRateBit(quint8 a_ui8Mask);

// The stack's three timers. Their periods and kinds belong to the driver:
// 3000 ms once, 2000 ms repeating, 1000 ms once.
enum ETimerId : quint32
{
    E_TIMERID_HEARTBEAT_TIMEOUT = 0,
    E_TIMERID_HEARTBEAT_TRIGGER = 1,
    E_TIMERID_ACKNOWLEDGE_TIMEOUT = 2
};

// What the protocol stack needs from the layer below it.
class ISerialDriver
{
public:
    virtual ~ISerialDriver() = default;
    // Queues one message for transmission; false when refused, in which
    // case the message stays with the caller.
    virtual bool sendMessage(CSerialMessage* a_poMessage) = 0;
    // A one-bit EBaudrate code, applied once nothing is being written.
    virtual quint32 setBaudrate(quint32 a_ui32Code) = 0;
    // Starts the timer of that id, or restarts it from now when it runs.
    virtual quint32 startTimer(quint32 a_ui32Id, quint32 a_ui32Parameter) = 0;
    virtual quint32 stopTimer(quint32 a_ui32Id) = 0;
};

} // namespace NSerialStack

#endif
