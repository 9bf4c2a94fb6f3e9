// The boot-program handshake: taking the device's port (or every given
// port) and listening for the boot program's greeting.
#include "downloadhandler/download_handler.h"

#include "downloadhandler/serial_wait.h"
#include "downloadhandler/wait_dialog.h"
#include "firmware/magic_numbers.h"
#include "utilities/os_wrapper.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>

namespace NDownloadHandler
{

namespace
{
// Limit for opening a port, shared by openDevicePort and openAllPorts. The listening that follows
// has no time limit.
constexpr int OPEN_GIVE_UP_MS = 10000;
constexpr quint32 POLL_SLEEP_MS = 50;
// The counter advances by one poll's sleep; it is not a clock.
constexpr quint32 POLL_STEP_MS = 50;
constexpr quint32 KILL_INTERVAL_MS = 1000;

// The boot program's line before any switch: 9600 baud, 8N1, no flow
// control.
QSerialPort* createBootPort(const QString& a_oPortName)
{
    // The port has no parent, so the caller must put it into its list or delete it.
    QSerialPort* poPort = new QSerialPort(a_oPortName);
    poPort->setBaudRate(QSerialPort::Baud9600, QSerialPort::AllDirections);
    poPort->setDataBits(QSerialPort::Data8);
    poPort->setParity(QSerialPort::NoParity);
    poPort->setStopBits(QSerialPort::OneStop);
    poPort->setFlowControl(QSerialPort::NoFlowControl);
    return poPort;
}

void magicBytes(quint32 a_ui32Magic, quint8* a_pui8Bytes)
{
    // Most significant byte first, whatever the byte order of the host: 0x12345678 becomes 12 34
    // 56 78. magicOf is the exact inverse.
    a_pui8Bytes[0] = static_cast<quint8>(a_ui32Magic >> 24);
    a_pui8Bytes[1] = static_cast<quint8>(a_ui32Magic >> 16);
    a_pui8Bytes[2] = static_cast<quint8>(a_ui32Magic >> 8);
    a_pui8Bytes[3] = static_cast<quint8>(a_ui32Magic);
}

quint32 magicOf(const quint8* a_pui8Bytes)
{
    // Each byte is widened before the shift. Left as quint8 it would be promoted to int, and a
    // first byte of 0x80 or more shifted by 24 would run into the sign bit.
    return (static_cast<quint32>(a_pui8Bytes[0]) << 24) | (static_cast<quint32>(a_pui8Bytes[1]) << 16) |
           (static_cast<quint32>(a_pui8Bytes[2]) << 8) | static_cast<quint32>(a_pui8Bytes[3]);
}

void setCursor(QWidget* a_poParent, Qt::CursorShape a_eShape)
{
    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(a_eShape);
    }
}
} // namespace

// Opens the one known port, retrying until the give-up timer sets m_bGiveUp. On success the open
// port is appended to a_poPorts, which then owns it; on failure nothing is appended and the user
// has been told.
void CDownloadHandler::openDevicePort(QWidget* a_poParent, const QString& a_oPortName, QList<QSerialPort*>* a_poPorts,
                                      int* a_piResult)
{
    QSerialPort* poPort = createBootPort(a_oPortName);
    m_iBaudRateIndex = 1;
    QTimer* poTimer = startGiveUpTimer(OPEN_GIVE_UP_MS);
    bool bOpened = false;
    // The device may still be resetting, or another program still holds the
    // port: keep trying without a dialog.
    while (!m_bGiveUp)
    {
        if (poPort->open(QIODevice::ReadWrite))
        {
            // What waited on the line before the port was ours is no
            // request: flush() would leave it to be read.
            poPort->clear();
            a_poPorts->append(poPort);
            bOpened = true;
            break;
        }
        // The give-up timer fires only while events are processed, so this call is also what ends
        // the loop when the port never opens.
        QCoreApplication::processEvents();
        NUtilities::sleep(POLL_SLEEP_MS);
    }
    // Deleted before the message box, whose own event loop could otherwise still let it fire.
    delete poTimer;
    if (!bOpened)
    {
        // This port never reached the list, so the caller's cleanup would not find it.
        delete poPort;
        QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"), CDownloadHandlerIf::tr("Could not open port for bootloader."), QMessageBox::Ok,
                              QMessageBox::NoButton);
        *a_piResult = E_RESULT_ERROR_SHOWN;
    }
}

// Repeats whole passes over the list until one of them opens at least one port. Ports that failed
// in that pass are not tried again: if the second of three is busy, the first and third are
// listened to. An empty list runs until the timer or Cancel and ends in the error box.
void CDownloadHandler::openAllPorts(QWidget* a_poParent, const TPortList& a_oPortList, QList<QSerialPort*>* a_poPorts,
                                    int* a_piResult)
{
    QTimer* poTimer = startGiveUpTimer(OPEN_GIVE_UP_MS);
    QProgressDialog oProgress(a_poParent);
    showWaitDialog(oProgress, a_poParent, CDownloadHandlerIf::tr("Trying to open port"));

    bool bCanceled = false;
    while (!m_bGiveUp && a_poPorts->isEmpty() && !bCanceled)
    {
        for (const QString& roName : a_oPortList)
        {
            // Each attempt uses a fresh object, deleted again if the open fails, so a_poPorts
            // holds open ports only.
            QSerialPort* poPort = createBootPort(roName);
            m_iBaudRateIndex = 1;
            if (poPort->open(QIODevice::ReadWrite))
            {
                // Stale input is dropped, as for the device's own port.
                poPort->clear();
                a_poPorts->append(poPort);
            }
            else
            {
                delete poPort;
            }
        }
        QCoreApplication::processEvents();
        // Cancel matters here only while no port is open. Once one is, the method returns with the
        // result unchanged and listening begins with its own dialog.
        bCanceled = oProgress.wasCanceled();
        if (a_poPorts->isEmpty() && !bCanceled)
        {
            NUtilities::sleep(POLL_SLEEP_MS);
        }
    }
    delete poTimer;
    oProgress.close();
    setCursor(a_poParent, Qt::ArrowCursor);
    if (a_poPorts->isEmpty())
    {
        // Cancel before a port opened ends here too: the user learns why.
        QMessageBox::critical(a_poParent, CDownloadHandlerIf::tr("Error"), CDownloadHandlerIf::tr("No available port found."), QMessageBox::Ok,
                              QMessageBox::NoButton);
        *a_piResult = E_RESULT_ERROR_SHOWN;
    }
}

// Polls the ports in turn, collecting four bytes from one port before judging them. A greeting
// stores the magic, makes that port m_poSerialPort and is answered with MAGIC_QXFT. Countdown mode
// also updates the seconds and sends "KILL" at intervals; manual mode sends nothing before the
// greeting. It ends on a greeting or on Cancel, and at once for an empty list.
void CDownloadHandler::listenForBootloader(QWidget* a_poParent, const QString& a_oDeviceName,
                                           const QList<QSerialPort*>& a_oPorts, EListenMode a_eMode,
                                           quint32 a_ui32Counter, int* a_piResult)
{
    QProgressDialog oProgress(a_poParent);
    oProgress.setWindowTitle(CDownloadHandlerIf::tr("Wait..."));
    oProgress.setMinimumDuration(2000);
    oProgress.setWindowModality(Qt::ApplicationModal);
    if (a_eMode == E_LISTEN_MANUAL)
    {
        oProgress.setRange(0, 0);
    }
    else
    {
        // Only the label and Cancel show during a countdown.
        QProgressBar* poBar = new QProgressBar(&oProgress);
        oProgress.setBar(poBar);
        // setBar shows the bar it adopts.
        poBar->hide();
    }
    oProgress.show();
    setCursor(a_poParent, Qt::WaitCursor);
    // A magic from an earlier attempt must not be taken for this one's if no greeting comes.
    m_ui32BootloaderMagic = 0;

    const quint32 ui32Reset = static_cast<quint32>(m_iResetDelay);
    // One counter runs through both phases. With a reset delay of 3000 and a wait of 2000,
    // ui32Start is 5000: the reset text shows below 3000, the connecting text with seconds from
    // 3000 to 4950, and the plain one from 5000 on.
    const quint32 ui32Start = ui32Reset + static_cast<quint32>(m_iTimeToWaitBeforePexo);
    quint32 ui32Counter = a_ui32Counter;
    quint8 aui8Received[4] = {0, 0, 0, 0};
    int iPort = 0;
    int iReceived = 0;
    // The test for an empty list also protects at(0) and the modulo at the end of the loop.
    while (*a_piResult == E_RESULT_OK && m_poSerialPort == nullptr && !a_oPorts.isEmpty())
    {
        QSerialPort* poPort = a_oPorts.at(iPort);
        // One byte per poll.
        bool bByte = NSerialWait::waitForInput(poPort, 1) && NSerialWait::readOneByte(poPort, &aui8Received[iReceived]);
        if (bByte)
        {
            // The index stays within the four bytes, because a full group either ends the loop or
            // is set back to 0 below.
            ++iReceived;
        }
        QCoreApplication::processEvents();
        if (oProgress.wasCanceled())
        {
            *a_piResult = E_RESULT_CANCELED;
        }
        else
        {
            if (a_eMode == E_LISTEN_COUNTDOWN)
            {
                if (ui32Counter < ui32Reset)
                {
                    // Whole seconds, rounded down: at 1050 of 3000 the remaining 1950 shows as 1,
                    // and the last second shows as 0.
                    oProgress.setLabelText(
                        CDownloadHandlerIf::tr("Resetting %1 in %2 seconds").arg(a_oDeviceName).arg((ui32Reset - ui32Counter) / 1000));
                }
                else if (ui32Counter < ui32Start)
                {
                    oProgress.setLabelText(CDownloadHandlerIf::tr("Connecting to bootloader of %1 in %2 seconds")
                                               .arg(a_oDeviceName)
                                               .arg((ui32Start - ui32Counter) / 1000));
                }
                else
                {
                    oProgress.setLabelText(CDownloadHandlerIf::tr("Connecting to bootloader of %1").arg(a_oDeviceName));
                }
                // With ui32Start at 5000 the counter climbs in steps of 50 to 6050, the first
                // value above 6000. That poll sends "KILL" and sets the counter back to 5000, so
                // one goes out every 22 polls, a little more than a second apart.
                if (ui32Counter >= ui32Start && ui32Counter > ui32Start + KILL_INTERVAL_MS)
                {
                    quint8 aui8Kill[4];
                    magicBytes(NFirmware::MAGIC_KILL, aui8Kill);
                    NSerialWait::writeAndWait(poPort, aui8Kill, 4);
                    ui32Counter = ui32Start;
                }
                else
                {
                    ui32Counter += POLL_STEP_MS;
                }
            }
            else
            {
                oProgress.setLabelText(CDownloadHandlerIf::tr("Please, restart the %1 now, or press \"Cancel\"").arg(a_oDeviceName));
            }
            NUtilities::sleep(POLL_SLEEP_MS);
            // Events are handled again after the sleep, so a Cancel pressed meanwhile counts in
            // this poll and not only in the next.
            QCoreApplication::processEvents();
            if (oProgress.wasCanceled())
            {
                *a_piResult = E_RESULT_CANCELED;
            }
        }

        // The bytes of a greeting must arrive in successive polls of one port. Two bytes followed
        // by a poll without one are dropped, and the search moves on to the next port.
        if (bByte && *a_piResult == E_RESULT_OK && iReceived <= 3)
        {
            continue; // the same port again
        }
        if (iReceived == 4)
        {
            const quint32 ui32Magic = magicOf(aui8Received);
            if (ui32Magic == NFirmware::MAGIC_QXBL || ui32Magic == NFirmware::MAGIC_BLUP)
            {
                m_ui32BootloaderMagic = ui32Magic;
                // From here the port belongs to the handler; connectBootloader recognises it by
                // this pointer and does not delete it.
                m_poSerialPort = poPort;
                quint8 aui8Answer[4];
                magicBytes(NFirmware::MAGIC_QXFT, aui8Answer);
                // The answer has to go out before exchangeHeader starts to read the device's
                // header from this port.
                NSerialWait::writeAndWait(poPort, aui8Answer, 4);
                break;
            }
        }
        // A group of four that is no greeting is dropped whole: no sliding
        // window.
        iReceived = 0;
        // Three ports are visited as 0, 1, 2, 0; a single port stays at 0.
        iPort = (iPort + 1) % a_oPorts.size();
    }
    // The wait cursor is still set here; connectBootloader puts the arrow back on its way out.
    oProgress.close();
}

} // namespace NDownloadHandler
