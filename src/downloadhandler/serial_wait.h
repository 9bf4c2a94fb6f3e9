#ifndef QFT_DOWNLOADHANDLER_SERIAL_WAIT_H
#define QFT_DOWNLOADHANDLER_SERIAL_WAIT_H

#include <QElapsedTimer>
#include <QtGlobal>

class QSerialPort;

// Inside the serial download handler only.
namespace NDownloadHandler
{
namespace NSerialWait
{

// How long a poll sleeps on an idle line, and the longest a wait of the
// handler goes without processing the GUI thread's events.
constexpr int POLL_INTERVAL_MS = 50;

// Paces the event processing of a wait that takes one byte per pass and
// processes events only in a pass that finds none: on a line that never
// pauses, such a pass never comes, so neither a give-up timer (delivered as
// an event) nor Cancel would be seen, and the window would freeze. The wait
// asks isDue() after each byte. GUI thread only.
class CEventPace
{
public:
    CEventPace();
    // True once a poll interval has passed since processEvents() (or since
    // the object was made).
    bool isDue() const;
    // Processes the GUI thread's pending events and starts the interval
    // again.
    void processEvents();

private:
    QElapsedTimer m_oSinceEvents;
};

// Waits up to a_iMilliseconds for input on a_poPort and tells whether bytes
// are buffered now. Bytes already buffered return at once. A port in error
// (a line whose other end hung up reports read errors without end) has its
// error cleared and still costs the full wait, so a caller's poll never turns
// into a busy loop. *a_pbError, if given, tells whether an error was seen.
bool waitForInput(QSerialPort* a_poPort, int a_iMilliseconds, bool* a_pbError = nullptr);

// Reads one buffered byte; false when none could be read.
bool readOneByte(QSerialPort* a_poPort, quint8* a_pui8Byte);

// Writes the bytes and waits up to 500 ms for them to leave; the result
// tells whether they did.
bool writeAndWait(QSerialPort* a_poPort, const quint8* a_pui8Data, int a_iCount);

// A give-up time of the handler, divided by the test divisor (1 in the
// program; see CDownloadHandler::setGiveUpTimeDivisorForTest).
int giveUpTime(int a_iMilliseconds);
void setGiveUpDivisor(int a_iDivisor);

} // namespace NSerialWait
} // namespace NDownloadHandler

#endif
