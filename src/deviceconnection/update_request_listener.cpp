// Update-request listening of the connection thread: a boot program
// announces itself with "QXBL" or "BLUP" at 9600 baud until a tool answers
// "QXFT"; it then sends its 48-byte header. The device is listed from that
// header and told to end the update with a header beginning "KILL".

#include "deviceconnection/device_connection_thread.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QSerialPort>

#include "firmware/header.h"
#include "utilities/os_wrapper.h"

namespace NDeviceConnection
{

namespace
{

constexpr int REQUEST_LENGTH = 4;
constexpr int HEADER_LENGTH = 48;
constexpr int WRITE_WAIT_MS = 500;
constexpr int INPUT_WAIT_MS = 1;

const char* const REQUEST_BOOTLOADER = "QXBL";
const char* const REQUEST_UPDATER = "BLUP";
const char* const ANSWER = "QXFT";
const char* const END_OF_UPDATE = "KILL";
const char* const TRACE = "CDeviceConnectionThread::checkForUpdateRequest( void )";

bool beginsWithRequest(const QByteArray& a_roBuffer)
{
    return a_roBuffer.startsWith(REQUEST_BOOTLOADER) || a_roBuffer.startsWith(REQUEST_UPDATER);
}

quint32 magicOf(const QByteArray& a_roBuffer)
{
    return (static_cast<quint32>(static_cast<quint8>(a_roBuffer[0])) << 24) |
           (static_cast<quint32>(static_cast<quint8>(a_roBuffer[1])) << 16) |
           (static_cast<quint32>(static_cast<quint8>(a_roBuffer[2])) << 8) |
           static_cast<quint32>(static_cast<quint8>(a_roBuffer[3]));
}

// One pass of a listening loop: the thread's events, a short wait for
// input, then every byte waiting, one at a time, onto the buffer.
void readAvailable(QSerialPort& a_roPort, QByteArray& a_roBuffer)
{
    QCoreApplication::processEvents();
    (void)a_roPort.waitForReadyRead(INPUT_WAIT_MS);
    const qint64 i64Available = a_roPort.bytesAvailable();
    for (qint64 i = 0; i < i64Available; ++i)
    {
        char cByte = 0;
        if (a_roPort.read(&cByte, 1) != 1)
            break;
        a_roBuffer.append(cByte);
        qDebug() << TRACE << "byte heard" << QString::number(static_cast<quint8>(cByte), 16);
    }
}

void writeAndWait(QSerialPort& a_roPort, const char* a_pcData, qint64 a_i64Length)
{
    // A boot program that missed a write stays silent; the window ends it.
    (void)a_roPort.write(a_pcData, a_i64Length);
    (void)a_roPort.waitForBytesWritten(WRITE_WAIT_MS);
}

} // namespace

quint32 CDeviceConnectionThread::checkForUpdateRequest()
{
    TDeviceInfo oDeviceInfo;
    const QString oPortName = *m_itPortScan;
    qDebug() << TRACE << "listening on" << oPortName;

    QSerialPort oPort;
    oPort.setPortName(oPortName);
    if (!oPort.open(QIODevice::ReadWrite))
    {
        qDebug() << TRACE << "could not open" << oPortName << oPort.errorString();
        return 0;
    }
    // Pseudo-terminals and some adapters refuse parts of this (no modem
    // lines); the line still carries 9600 8N1.
    (void)oPort.setBaudRate(QSerialPort::Baud9600);
    (void)oPort.setDataBits(QSerialPort::Data8);
    (void)oPort.setParity(QSerialPort::NoParity);
    (void)oPort.setStopBits(QSerialPort::OneStop);
    (void)oPort.setFlowControl(QSerialPort::NoFlowControl);

    // Request phase: the first four bytes heard decide. The window ends by
    // the main window's timer; a stop() ends it too, since the one tick the
    // quit sends may have come before this window was opened.
    QByteArray oBuffer;
    openTimerWindow();
    do
    {
        readAvailable(oPort, oBuffer);
        NUtilities::sleep(1);
    } while (oBuffer.size() < REQUEST_LENGTH && isTimerActive() && !isStopping());
    emit killTimeoutTimer();
    qDebug() << TRACE << "bytes heard" << oBuffer.size() << "timer active" << isTimerActive();

    if (oBuffer.size() < REQUEST_LENGTH || !beginsWithRequest(oBuffer))
    {
        oPort.close();
        return 0;
    }
    const quint32 ui32Magic = magicOf(oBuffer);
    // A stopped worker leaves the boot program unanswered, announcing, rather
    // than answered and waiting for a header that would never come.
    if (isStopping())
    {
        oPort.close();
        return ui32Magic;
    }
    oDeviceInfo.m_oPort = oPortName;
    oDeviceInfo.m_ui32MagicNumber = ui32Magic;
    writeAndWait(oPort, ANSWER, REQUEST_LENGTH);

    // Header phase: a new window that begins after the answer. A boot
    // program that missed the answer repeats its request; it is answered
    // again, and whatever followed it stays.
    oBuffer.clear();
    openTimerWindow();
    do
    {
        readAvailable(oPort, oBuffer);
        if (oBuffer.size() >= REQUEST_LENGTH && beginsWithRequest(oBuffer))
        {
            qDebug() << TRACE << "request repeated";
            writeAndWait(oPort, ANSWER, REQUEST_LENGTH);
            oBuffer.remove(0, REQUEST_LENGTH);
        }
        NUtilities::sleep(1);
    } while (isTimerActive() && !isStopping() && oBuffer.size() < HEADER_LENGTH);
    emit killTimeoutTimer();
    qDebug() << TRACE << "header bytes heard" << oBuffer.size() << "timer active" << isTimerActive();

    if (oBuffer.size() != HEADER_LENGTH)
    {
        oPort.close();
        return ui32Magic;
    }

    NFirmware::CHeader oHeader;
    (void)oHeader.parse(reinterpret_cast<const quint8*>(oBuffer.constData()), HEADER_LENGTH);
    quint8 aui8EndOfUpdate[HEADER_LENGTH] = {};
    (void)oHeader.serialize(aui8EndOfUpdate, HEADER_LENGTH);
    for (int i = 0; i < REQUEST_LENGTH; ++i)
        aui8EndOfUpdate[i] = static_cast<quint8>(END_OF_UPDATE[i]);
    writeAndWait(oPort, reinterpret_cast<const char*>(aui8EndOfUpdate), HEADER_LENGTH);

    oDeviceInfo.m_oDeviceID = oHeader.getDeviceID();
    oDeviceInfo.m_oHardwareVersion = oHeader.getHardwareVersionNumber();
    oDeviceInfo.m_oBootloaderVersion = oHeader.getSoftwareVersionNumber();
    qDebug() << TRACE << "device id" << oDeviceInfo.m_oDeviceID.getFamily() << oDeviceInfo.m_oDeviceID.getNumber()
             << oDeviceInfo.m_oDeviceID.getManufacturer();
    m_oDeviceList.append(oDeviceInfo);
    oPort.close();
    return ui32Magic;
}

} // namespace NDeviceConnection
