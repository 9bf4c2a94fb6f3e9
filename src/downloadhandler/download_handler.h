#ifndef QFT_DOWNLOADHANDLER_DOWNLOAD_HANDLER_H
#define QFT_DOWNLOADHANDLER_DOWNLOAD_HANDLER_H

#include "downloadhandler/download_handler_if.h"
#include "firmware/transfer_info.h"

#include <QList>
#include <QString>

class QProgressDialog;
class QSerialPort;
class QTimer;

namespace NDownloadHandler
{

// The flash job over a serial port: commands the device into its boot
// program (or has the user restart it), takes the port with its own
// QSerialPort and speaks the boot program's byte protocol: greeting, 48-byte
// headers, the "QXTI" transfer information and the "QXFP"/"QXFR" packets.
//
// GUI thread only. No meta-object of its own: its texts are translated in
// the interface's context, and its slots are connected by member pointer.
class CDownloadHandler : public CDownloadHandlerIf
{
public:
    // The three timings in milliseconds, as they travel in the bootloader
    // command. Connects the connection thread's port-link notices to the
    // slots below. Shows nothing and cannot fail.
    CDownloadHandler(int a_iResetDelay, int a_iTimeToWaitForPexo, int a_iTimeToWaitBeforePexo);
    // Closes and destroys the boot program's port if it is still there.
    ~CDownloadHandler() override;

    int connectBootloader(QWidget* a_poParent, QString a_oDeviceName, TPortList a_oPortList,
                          TDeviceList a_oDeviceList) override;
    // Drains what is still arriving, for 50 ms at most, closes the port (the
    // object stays) and forgets the magic. Without a port only the magic is
    // cleared.
    void disconnectBootloader(QWidget* a_poParent) override;
    quint32 getBootloaderMagic() override;
    int exchangeHeader(QWidget* a_poParent, QString a_oDeviceName, NFirmware::CHeader* a_poDeviceHeader,
                       const NFirmware::CHeader* a_poFileHeader, quint32 a_ui32BootloaderMagic) override;
    int exchangeTransferInfo(QWidget* a_poParent) override;
    // Gives up after 10 s without progress; for a packet, 10 s after its
    // line time at the agreed rate, so that a long block on a slow line can
    // still be answered. The timer stands still while a box of the step is
    // open.
    bool sendData(QWidget* a_poParent, const NFirmware::CHeader* a_poFileHeader, QString a_oFileName) override;

    // Slots (connected by member pointer).
    void onPortLinkConnectionReady(QString a_oPort);
    void onPortLinkDisconnectionReady();
    void onGiveUpTimerTimeout();

    // Reads up to a_ui16Count bytes, one per pass, polling with 1 ms waits
    // and processing events; gives up after 200000 ms. Returns the count
    // read. *a_pbCanceled (if given) is true when a_poProgress's Cancel
    // stopped the read; Cancel is tested before the count, so a Cancel in the
    // pass of the last byte reports canceled with the full count.
    quint16 readBytes(QSerialPort* a_poPort, quint8* a_pui8Buffer, quint16 a_ui16Count, QProgressDialog* a_poProgress,
                      bool* a_pbCanceled);
    // Switches a_poPort to the rate of a_iBaudRateIndex (0 2400, 1 9600,
    // 2 19200, 3 38400, 4 57600, 5 115200 baud): flush, close, reopen with
    // the same framing and flow control. The current index returns true and
    // leaves the port alone; any other index outside 0 to 5 returns false
    // likewise. A port that does not reopen stays closed, the index keeps its
    // old value, and the result is false.
    bool setBaudrate(QSerialPort* a_poPort, int a_iBaudRateIndex);

    // Tests only: divides every give-up time of the handler (and the 10 s
    // waits it bounds) by a_iDivisor, so that tests need not wait them out;
    // a packet's line time is not divided. The program never calls it; the
    // divisor is 1 there.
    static void setGiveUpTimeDivisorForTest(int a_iDivisor);

protected:
    enum EListenMode
    {
        E_LISTEN_MANUAL,    // the user restarts the device; nothing is written before it speaks
        E_LISTEN_COUNTDOWN  // the device was commanded (or is in its boot program): count down, then "KILL"
    };

    // The boot-program handshake. Each adds the ports it opened to
    // *a_poPorts; the caller destroys all of them but m_poSerialPort.
    // Opens the device's one port, retrying every 50 ms for 10 s. On failure
    // an error box and *a_piResult = E_RESULT_ERROR_SHOWN.
    void openDevicePort(QWidget* a_poParent, const QString& a_oPortName, QList<QSerialPort*>* a_poPorts,
                        int* a_piResult);
    // Opens every port of a_oPortList that opens, in passes for up to 10 s;
    // none: an error box and *a_piResult = E_RESULT_ERROR_SHOWN.
    void openAllPorts(QWidget* a_poParent, const TPortList& a_oPortList, QList<QSerialPort*>* a_poPorts,
                      int* a_piResult);
    // Polls a_oPorts until a boot program greets ("QXBL" or "BLUP") and
    // answers it with "QXFT": then m_poSerialPort and m_ui32BootloaderMagic
    // are set. Cancel sets *a_piResult = E_RESULT_CANCELED. No time limit.
    // a_ui32Counter is where the countdown starts (countdown mode only).
    void listenForBootloader(QWidget* a_poParent, const QString& a_oDeviceName, const QList<QSerialPort*>& a_oPorts,
                             EListenMode a_eMode, quint32 a_ui32Counter, int* a_piResult);

private:
    // A single-shot give-up timer owned by the handler, started, calling
    // onGiveUpTimerTimeout. Clears m_bGiveUp.
    QTimer* startGiveUpTimer(int a_iMilliseconds);
    // The time a_ui32Bytes take on the line at the port's rate (10 bits a
    // byte), in milliseconds rounded up; at the lowest rate while none is
    // set.
    int lineTime(quint32 a_ui32Bytes) const;
    // The steps of connectBootloader for a running device: access check,
    // command, link release, then the device's port.
    void commandRunningDevice(QWidget* a_poParent, const QString& a_oDeviceName, const TDeviceInfo& a_roDevice,
                              QList<QSerialPort*>* a_poPorts, int* a_piResult);

    QSerialPort* m_poSerialPort = nullptr;
    NFirmware::CTransferInfo m_oTransferInfo;
    bool m_bGiveUp = false;
    quint32 m_ui32BootloaderMagic = 0;
    int m_iPortLinkState = 0;
    int m_iResetDelay;
    int m_iTimeToWaitForPexo;
    int m_iTimeToWaitBeforePexo;
    int m_iBaudRateIndex = 7;
};

} // namespace NDownloadHandler

#endif
