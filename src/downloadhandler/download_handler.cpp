// The serial handler's object, its slots and the small port operations its
// steps share. The steps live in download_handler_*.cpp.
#include "downloadhandler/download_handler.h"

#include "deviceconnection/device_connection_thread.h"
#include "downloadhandler/serial_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace NDownloadHandler
{

namespace
{
// Bounds a whole readBytes() call; a byte that arrives does not start the time again.
constexpr int READ_GIVE_UP_MS = 200000;

// The rates of the baud-rate indexes the boot program knows; 6 and 7 (7: no
// rate set yet) have none.
constexpr qint32 BAUD_RATES[] = {2400, 9600, 19200, 38400, 57600, 115200};
// Taken from the array, so the range tests in lineTime() and setBaudrate() follow when a rate is
// added.
constexpr int BAUD_RATE_COUNT = sizeof(BAUD_RATES) / sizeof(BAUD_RATES[0]);
} // namespace

CDownloadHandler::CDownloadHandler(int a_iResetDelay, int a_iTimeToWaitForPexo, int a_iTimeToWaitBeforePexo)
    : m_iResetDelay(a_iResetDelay), m_iTimeToWaitForPexo(a_iTimeToWaitForPexo),
      m_iTimeToWaitBeforePexo(a_iTimeToWaitBeforePexo)
{
    NDeviceConnection::CDeviceConnectionThread* poThread = &NDeviceConnection::CDeviceConnectionThread::instance();
    connect(poThread, &NDeviceConnection::CDeviceConnectionThread::portLinkConnectionReady, this,
            &CDownloadHandler::onPortLinkConnectionReady);
    connect(poThread, &NDeviceConnection::CDeviceConnectionThread::portLinkDisconnectionReady, this,
            &CDownloadHandler::onPortLinkDisconnectionReady);
}

CDownloadHandler::~CDownloadHandler()
{
    if (m_poSerialPort != nullptr)
    {
        if (m_poSerialPort->isOpen())
        {
            m_poSerialPort->close();
        }
        delete m_poSerialPort;
        m_poSerialPort = nullptr;
    }
}

void CDownloadHandler::setGiveUpTimeDivisorForTest(int a_iDivisor)
{
    // The divisor is kept by NSerialWait and not by a handler, so it applies to every handler.
    NSerialWait::setGiveUpDivisor(a_iDivisor);
}

void CDownloadHandler::onPortLinkConnectionReady(QString /*a_oPort*/)
{
    m_iPortLinkState = 1;
}

void CDownloadHandler::onPortLinkDisconnectionReady()
{
    m_iPortLinkState = 0;
}

void CDownloadHandler::onGiveUpTimerTimeout()
{
    // Only raises a flag; the waiting loop has to process events for this slot to run, and then
    // test the flag itself.
    m_bGiveUp = true;
}

quint32 CDownloadHandler::getBootloaderMagic()
{
    return m_ui32BootloaderMagic;
}

QTimer* CDownloadHandler::startGiveUpTimer(int a_iMilliseconds)
{
    // All give-up timers share this one flag, so only one may run at a time: a second start would
    // wipe out the first one's expiry. The caller deletes the timer when its wait ends; the
    // handler as parent is only the fallback.
    m_bGiveUp = false;
    QTimer* poTimer = new QTimer(this);
    poTimer->setSingleShot(true);
    // A coarse timer may fire 5 % early or late: half a second of a 10 s
    // give-up time.
    poTimer->setTimerType(Qt::PreciseTimer);
    poTimer->setInterval(NSerialWait::giveUpTime(a_iMilliseconds));
    connect(poTimer, &QTimer::timeout, this, &CDownloadHandler::onGiveUpTimerTimeout);
    poTimer->start();
    return poTimer;
}

int CDownloadHandler::lineTime(quint32 a_ui32Bytes) const
{
    const bool bKnown = m_iBaudRateIndex >= 0 && m_iBaudRateIndex < BAUD_RATE_COUNT;
    const quint64 ui64Rate = static_cast<quint64>(bKnown ? BAUD_RATES[m_iBaudRateIndex] : BAUD_RATES[0]);
    // Adding the rate less one rounds up: 100 bytes at 9600 baud give (1000000 + 9599) / 9600 =
    // 105 ms. The 64-bit product cannot overflow, and the result is capped below because a huge
    // count at 2400 baud exceeds an int.
    const quint64 ui64Milliseconds = (static_cast<quint64>(a_ui32Bytes) * 10u * 1000u + ui64Rate - 1u) / ui64Rate;
    return static_cast<int>(std::min<quint64>(ui64Milliseconds, INT_MAX));
}

quint16 CDownloadHandler::readBytes(QSerialPort* a_poPort, quint8* a_pui8Buffer, quint16 a_ui16Count,
                                    QProgressDialog* a_poProgress, bool* a_pbCanceled)
{
    QTimer* poTimer = startGiveUpTimer(READ_GIVE_UP_MS);
    quint16 ui16Read = 0;
    bool bCanceled = false;
    while (ui16Read < a_ui16Count)
    {
        // The count moves on only after a successful read, so a failed one leaves its slot to be
        // filled by the next pass.
        if (NSerialWait::waitForInput(a_poPort, 1) && NSerialWait::readOneByte(a_poPort, &a_pui8Buffer[ui16Read]))
        {
            ++ui16Read;
        }
        // Delivers both the timer's timeout and the click on Cancel; without it neither test below
        // would ever see a change.
        QCoreApplication::processEvents();
        // Cancel first: a Cancel that comes with the last byte still counts.
        if (a_poProgress != nullptr && a_poProgress->wasCanceled())
        {
            bCanceled = true;
            break;
        }
        // Ends the loop without an error mark: a short count that is not reported as canceled
        // means the time ran out.
        if (m_bGiveUp)
        {
            break;
        }
    }
    // Deleted before returning, so that it cannot fire later and raise the flag during another
    // step's wait.
    delete poTimer;
    if (a_pbCanceled != nullptr)
    {
        *a_pbCanceled = bCanceled;
    }
    return ui16Read;
}

bool CDownloadHandler::setBaudrate(QSerialPort* a_poPort, int a_iBaudRateIndex)
{
    // Tested before the range, so index 7 succeeds as long as no rate has been set, although it
    // has no entry in the table.
    if (a_iBaudRateIndex == m_iBaudRateIndex)
    {
        return true;
    }
    if (a_iBaudRateIndex < 0 || a_iBaudRateIndex >= BAUD_RATE_COUNT)
    {
        return false;
    }
    a_poPort->flush();
    // The settings are read before closing and set again while the port is closed, so that open()
    // applies them together with the new rate.
    const QSerialPort::FlowControl eFlowControl = a_poPort->flowControl();
    const QSerialPort::Parity eParity = a_poPort->parity();
    const QSerialPort::DataBits eDataBits = a_poPort->dataBits();
    const QSerialPort::StopBits eStopBits = a_poPort->stopBits();
    a_poPort->close();
    a_poPort->setFlowControl(eFlowControl);
    a_poPort->setParity(eParity);
    a_poPort->setDataBits(eDataBits);
    a_poPort->setStopBits(eStopBits);
    a_poPort->setBaudRate(BAUD_RATES[a_iBaudRateIndex], QSerialPort::AllDirections);
    if (!a_poPort->open(QIODevice::ReadWrite))
    {
        return false;
    }
    // Recorded only once the port is open again, because lineTime() calculates with this index.
    m_iBaudRateIndex = a_iBaudRateIndex;
    return true;
}

void CDownloadHandler::disconnectBootloader(QWidget* /*a_poParent*/)
{
    if (m_poSerialPort != nullptr && m_poSerialPort->isOpen())
    {
        // Whatever the boot program still sends is read and dropped, so the
        // port closes on a quiet line. A line that never falls quiet is
        // closed after a poll interval: nothing processes events here.
        quint8 ui8Dropped = 0;
        bool bError = false;
        QElapsedTimer oDraining;
        oDraining.start();
        // The condition does all the work, from left to right: time limit, wait of 1 ms, read of
        // one byte. A quiet line therefore ends the loop at the first wait that brings nothing,
        // and an error ends it before a read is tried.
        while (oDraining.elapsed() < NSerialWait::POLL_INTERVAL_MS &&
               NSerialWait::waitForInput(m_poSerialPort, 1, &bError) && !bError &&
               NSerialWait::readOneByte(m_poSerialPort, &ui8Dropped))
        {
        }
        m_poSerialPort->close();
    }
    m_ui32BootloaderMagic = 0;
}

} // namespace NDownloadHandler
