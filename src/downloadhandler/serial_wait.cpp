#include "downloadhandler/serial_wait.h"

#include "utilities/os_wrapper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>

namespace NDownloadHandler
{
namespace NSerialWait
{

namespace
{
int g_iGiveUpDivisor = 1;

bool isRealError(QSerialPort::SerialPortError a_eError)
{
    // waitForReadyRead reports a plain time-out as an error too.
    return a_eError != QSerialPort::NoError && a_eError != QSerialPort::TimeoutError;
}
} // namespace

void setGiveUpDivisor(int a_iDivisor)
{
    g_iGiveUpDivisor = a_iDivisor > 0 ? a_iDivisor : 1;
}

int giveUpTime(int a_iMilliseconds)
{
    return a_iMilliseconds / g_iGiveUpDivisor;
}

CEventPace::CEventPace()
{
    m_oSinceEvents.start();
}

bool CEventPace::isDue() const
{
    return m_oSinceEvents.elapsed() >= POLL_INTERVAL_MS;
}

void CEventPace::processEvents()
{
    QCoreApplication::processEvents();
    m_oSinceEvents.restart();
}

bool waitForInput(QSerialPort* a_poPort, int a_iMilliseconds, bool* a_pbError)
{
    if (a_pbError != nullptr)
    {
        *a_pbError = false;
    }
    // waitForReadyRead waits for new bytes from the line even when some are
    // buffered: asking first keeps a burst from costing a wait per byte.
    if (a_poPort->bytesAvailable() > 0)
    {
        return true;
    }
    QElapsedTimer oClock;
    oClock.start();
    if (a_poPort->isOpen() && a_poPort->waitForReadyRead(a_iMilliseconds))
    {
        return a_poPort->bytesAvailable() > 0;
    }
    const bool bError = !a_poPort->isOpen() || isRealError(a_poPort->error());
    if (a_poPort->error() != QSerialPort::NoError)
    {
        a_poPort->clearError();
    }
    if (bError)
    {
        if (a_pbError != nullptr)
        {
            *a_pbError = true;
        }
        // A dead line fails at once; the caller's poll still takes its time.
        const qint64 i64Left = a_iMilliseconds - oClock.elapsed();
        if (i64Left > 0)
        {
            NUtilities::sleep(static_cast<quint32>(i64Left));
        }
    }
    return a_poPort->bytesAvailable() > 0;
}

bool readOneByte(QSerialPort* a_poPort, quint8* a_pui8Byte)
{
    char cByte = 0;
    if (a_poPort->read(&cByte, 1) != 1)
    {
        return false;
    }
    *a_pui8Byte = static_cast<quint8>(cByte);
    return true;
}

bool writeAndWait(QSerialPort* a_poPort, const quint8* a_pui8Data, int a_iCount)
{
    if (a_poPort->write(reinterpret_cast<const char*>(a_pui8Data), a_iCount) != a_iCount)
    {
        return false;
    }
    return a_poPort->waitForBytesWritten(500);
}

} // namespace NSerialWait
} // namespace NDownloadHandler
